//===- Process.h - Running programs within limits ---------------*- C++ -*-===//
//
// The tools run programs they do not control: a solver named on the command
// line, Verilator and the harnesses it builds. Each runs in a process group
// of its own, under a deadline that this side keeps (no alarm signal, which
// another thread could take), with its output read only as far as the
// caller wants it. The group is killed at the deadline, when the caller has
// read enough, when the tool is interrupted and, through the kernel, when
// the tool dies.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_SUPPORT_PROCESS_H
#define ORVANE_SUPPORT_PROCESS_H

#include "llvm/ADT/StringRef.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::process {

using Clock = std::chrono::steady_clock;

struct Command {
  /// The program's path (not looked up in PATH).
  std::string program;
  /// Its arguments, the first being its name.
  std::vector<std::string> args;
  /// Standard output goes to this file (created or truncated) when it is
  /// set; otherwise to `onOutput` when that is set; otherwise nowhere.
  std::string outputFile;
  /// Called with each piece of standard output as it comes; returning false
  /// ends the program.
  std::function<bool(llvm::StringRef)> onOutput;
  /// Standard error goes to this file when it is set (it may be
  /// `outputFile`); otherwise its first `keptErrorBytes` are kept in the
  /// outcome and the rest is dropped.
  std::string errorFile;
  size_t keptErrorBytes = 4096;
  /// Standard input reads this descriptor, from where its offset is, when
  /// it is set (the caller keeps it); otherwise /dev/null.
  int inputFd = -1;
  /// The program's address space and the largest file it may write, in
  /// bytes; 0 for no limit.
  uint64_t memoryBytes = 0;
  uint64_t fileBytes = 0;
};

struct Outcome {
  enum class End {
    /// Ended by itself: `status` is its exit status.
    Exited,
    /// Ended by signal `status`.
    Signaled,
    /// Killed at the deadline.
    TimedOut,
    /// Killed because `onOutput` asked for it.
    Stopped,
    /// Could not be run: `message` says why.
    NotStarted,
  };
  End end = End::NotStarted;
  int status = 0;
  std::string message;
  /// The start of its standard error, when no file takes it.
  std::string errors;
};

/// A running program. Start it and wait for it on the same thread: the
/// kernel kills the program when the thread that started it ends.
class Child {
public:
  explicit Child(const Command &command);
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  /// Kills the program's group if it still runs.
  ~Child();

  /// Whether the program runs; otherwise `wait` says why not.
  bool started() const { return pid > 0; }

  /// Reads the program's output until it ends, `onOutput` stops it, or
  /// `deadline` passes and its group is killed. Whatever else the program
  /// started in its group is killed once it ends.
  Outcome wait(std::optional<Clock::time_point> deadline = std::nullopt);

private:
  enum class Read { Data, Empty, Ended, Stop };
  Read readFrom(int &fd, bool output, Outcome &outcome);
  void drain(int &fd, bool output, Outcome &outcome);
  void kill();

  std::function<bool(llvm::StringRef)> onOutput;
  size_t keptErrorBytes;
  pid_t pid = -1;
  int pidFd = -1, outFd = -1, errFd = -1;
  std::string notStarted;
};

/// Runs `command` to its end, or to `deadline`.
Outcome run(const Command &command,
            std::optional<Clock::time_point> deadline = std::nullopt);

/// A temporary file without a name: open for reading and writing, and gone
/// once the last descriptor to it closes, so that nothing is left behind
/// however the tool ends (SIGKILL included). A child that is given it as
/// its standard input can open it again as `/dev/stdin`. -1, with errno
/// set, when it cannot be made.
int anonymousFile();

/// A temporary file or directory: removed, with everything in it, when this
/// object ends and when the tool is interrupted.
class TemporaryPath {
public:
  explicit TemporaryPath(std::string path);
  TemporaryPath(const TemporaryPath &) = delete;
  TemporaryPath &operator=(const TemporaryPath &) = delete;
  ~TemporaryPath();
  const std::string &path() const { return value; }
  /// Leaves the path where it is, now and at an interrupt.
  void keep();

private:
  std::string value;
  bool kept = false;
};

/// Has SIGINT, SIGTERM and SIGHUP kill the process groups of the running
/// children, remove the temporary paths (and LLVM's files to remove on a
/// signal), then end the tool by the same signal. Call it once, early in
/// `main`.
void cleanUpOnInterrupt();

/// For a tool that reports what it has when it is interrupted: SIGINT and
/// SIGTERM kill the process groups of the running children (and of any
/// started later), set `interrupted()` and run the hooks; the tool then
/// stops its work and reports. A signal that comes two seconds or more
/// after the first, and SIGHUP, end the tool as `cleanUpOnInterrupt` does.
/// Call it once,
/// on the thread that starts the others, before it starts any: the signals
/// are taken by a thread of their own and blocked in all the others.
void reportOnInterrupt();
/// Holds back the signals that `reportOnInterrupt` takes, on this thread
/// and the threads and processes it starts, until that takes them: an
/// interrupt that comes before is not lost. Call it first in `main`.
void holdInterrupts();
/// Whether the tool has been interrupted (see `reportOnInterrupt`).
bool interrupted();

/// Runs `hook` at an interrupt while this object lives (at once when the
/// interrupt came first), on the thread that takes the signals: it may
/// lock, but should only ask the work to stop.
class InterruptHook {
public:
  explicit InterruptHook(std::function<void()> hook);
  ~InterruptHook();
  InterruptHook(const InterruptHook &) = delete;
  InterruptHook &operator=(const InterruptHook &) = delete;

private:
  std::list<std::function<void()>>::iterator at;
};

/// This process's memory in bytes, read from /proc without allocating:
/// what it maps and what is resident; zeros when unknown.
struct MemoryInUse {
  std::uint64_t mapped = 0, resident = 0;
};
MemoryInUse memoryInUse();

} // namespace orvane::process

#endif // ORVANE_SUPPORT_PROCESS_H
