//===- ProcessTest.cpp - Running programs within limits -------------------===//
//
// The deadline, the reading of output as far as wanted, the limits given to
// the program and the group that is killed with it, on the plain shell
// programs every system has.
//
//===----------------------------------------------------------------------===//
#include "support/Process.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "gtest/gtest.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

using namespace orvane::process;
using End = Outcome::End;

namespace {

// These tests run small shell scripts under `run` and check how it reports their end, what output
// it passes on and what becomes of the processes they start. A `Command` is filled in first, and
// `run` returns an `Outcome` once the program has exited, been stopped or failed to start.
// Standard output arrives in pieces through a callback whose return value says whether to go on
// reading. For background children, a script prints the child's process id and `ended` then looks
// it up under `/proc`, which ties those tests to Linux.
Command shell(const std::string &script) {
  Command command;
  command.program = "/bin/sh";
  command.args = {"sh", "-c", script};
  return command;
}

/// Runs `script` in the shell, its output collected in `output`.
Outcome runShell(const std::string &script, std::string &output,
                 std::optional<Clock::time_point> deadline = std::nullopt,
                 size_t stopAfter = 0) {
  Command command = shell(script);
  command.onOutput = [&](llvm::StringRef piece) {
    output += piece.str();
    // A `stopAfter` of zero means no limit. Otherwise the callback asks to stop once the collected
    // size reaches the limit, which may be overshot because a piece is appended whole.
    return !stopAfter || output.size() < stopAfter;
  };
  return run(command, deadline);
}

/// Whether process `pid` has ended: gone, or a zombie that its new parent
/// has not reaped yet. The kernel delivers a kill at once but the process
/// may take a moment to go, so this looks a few times.
bool ended(const std::string &pid) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      return true;
    // The state letter follows the command name, which is in parentheses and may itself contain
    // one, so the search runs from the right. In "123 (sleep) Z" the closing parenthesis is at
    // index 10 and the state at index 12.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() &&
        (line[close + 2] == 'Z' || line[close + 2] == 'X'))
      return true;
    // A hundred attempts with 20 ms between them give the process about two seconds to disappear.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Process, ExitStatusOutputAndTheStartOfErrors) {
  Command command = shell("echo out; printf 'first error\\nmore' >&2; "
                          "head -c 100000 /dev/zero >&2; exit 3");
  std::string output;
  command.onOutput = [&](llvm::StringRef piece) {
    output += piece.str();
    return true;
  };
  // "first error" is exactly 11 bytes, so the newline and everything after it must be dropped. The
  // 100000 bytes that follow are more than a pipe usually holds, so `run` has to keep reading past
  // the kept part or the script could block before `exit 3`.
  command.keptErrorBytes = 11;
  Outcome outcome = run(command);
  EXPECT_EQ(outcome.end, End::Exited);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(output, "out\n");
  EXPECT_EQ(outcome.errors, "first error");
}

// `cat` ends at once only if its input is at end of file; with an inherited terminal it would wait
// for typing.
TEST(Process, StandardInputIsEmpty) {
  std::string output;
  Outcome outcome = runShell("cat; echo end", output);
  EXPECT_EQ(outcome.end, End::Exited);
  EXPECT_EQ(output, "end\n");
}

TEST(Process, DeadlineKillsTheWholeGroup) {
  std::string output;
  // `wait` keeps the shell alive beyond the 300 ms, and `$!` prints the id of the sleeping child.
  // Killing the shell alone would leave that child running.
  Outcome outcome = runShell("sleep 1000 & echo $!; wait", output,
                             Clock::now() + std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.end, End::TimedOut);
  std::string pid = llvm::StringRef(output).trim().str();
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ended(pid)) << "the program's child " << pid << " survived";
}

TEST(Process, WhatTheProgramLeftRunningEndsWithIt) {
  std::string output;
  // The shell exits at once, but the sleeping child inherits its output. Waiting for that output
  // to close would take 1000 seconds, so `run` has to finish on the shell's exit and still kill
  // the child.
  Outcome outcome = runShell("sleep 1000 & echo $!", output);
  EXPECT_EQ(outcome.end, End::Exited);
  EXPECT_EQ(outcome.status, 0);
  std::string pid = llvm::StringRef(output).trim().str();
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ended(pid)) << "the program's child " << pid << " survived";
}

TEST(Process, OutputIsReadOnlyAsFarAsWanted) {
  std::string output;
  // `yes` never ends by itself, so only the callback's refusal can finish this run. The size is
  // checked as a minimum, since the last piece may go past 1000.
  Outcome outcome = runShell("exec yes unsat", output, std::nullopt, 1000);
  EXPECT_EQ(outcome.end, End::Stopped);
  EXPECT_GE(output.size(), 1000u);
  EXPECT_TRUE(llvm::StringRef(output).starts_with("unsat\nunsat\n"));
}

TEST(Process, LimitsReachTheProgram) {
  std::string output;
  Command command = shell("ulimit -v; ulimit -f");
  // 64 shifted left by 20 is 67108864 bytes, which `ulimit -v` prints in units of 1024 as 65536.
  command.memoryBytes = uint64_t(64) << 20;
  command.fileBytes = uint64_t(1) << 20;
  command.onOutput = [&](llvm::StringRef piece) {
    output += piece.str();
    return true;
  };
  Outcome outcome = run(command);
  EXPECT_EQ(outcome.end, End::Exited);
  llvm::SmallVector<llvm::StringRef> lines;
  llvm::StringRef(output).trim().split(lines, '\n');
  ASSERT_EQ(lines.size(), 2u) << output;
  // Kilobytes; the file size in blocks of the shell's choice.
  EXPECT_EQ(lines[0], "65536");
  EXPECT_NE(lines[1], "unlimited");
}

TEST(Process, OutputAndErrorsToOneFile) {
  llvm::SmallString<128> log;
  ASSERT_FALSE(llvm::sys::fs::createTemporaryFile("process-test", "log", log));
  // Declared before the assertions that follow, so the log file is removed even when one of them
  // leaves the test early.
  TemporaryPath remove(log.str().str());
  Command command = shell("echo one; echo two >&2");
  // With both streams on one file, the second line has to land after the first. Two independent
  // file positions would let "two" overwrite "one".
  command.outputFile = command.errorFile = log.str().str();
  Outcome outcome = run(command);
  EXPECT_EQ(outcome.end, End::Exited);
  auto text = llvm::MemoryBuffer::getFile(log);
  ASSERT_TRUE(bool(text));
  EXPECT_EQ((*text)->getBuffer(), "one\ntwo\n");
}

TEST(Process, MissingProgram) {
  Command command;
  command.program = "/nonexistent/solver";
  command.args = {"solver"};
  Outcome outcome = run(command);
  // A program that can't be started is an outcome of its own, not an exit status, and the message
  // has to name the path.
  EXPECT_EQ(outcome.end, End::NotStarted);
  EXPECT_NE(outcome.message.find("/nonexistent/solver"), std::string::npos)
      << outcome.message;
}

TEST(Process, TemporaryDirectoryGoesWithWhatIsInIt) {
  llvm::SmallString<128> dir;
  ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("process-test", dir));
  {
    TemporaryPath temporary(dir.str().str());
    llvm::SmallString<128> inner(dir);
    llvm::sys::path::append(inner, "inner");
    ASSERT_FALSE(llvm::sys::fs::create_directory(inner));
    // The stream is a temporary that closes at the end of this statement, before the directory is
    // removed. The nested file makes sure that removal is recursive.
    std::ofstream(std::string(inner) + "/file") << "x";
  }
  EXPECT_FALSE(llvm::sys::fs::exists(dir));

  ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("process-test", dir));
  {
    TemporaryPath temporary(dir.str().str());
    temporary.keep();
  }
  EXPECT_TRUE(llvm::sys::fs::exists(dir));
  // `keep` gave up the automatic removal, so the test cleans up by itself.
  llvm::sys::fs::remove_directories(dir);
}

} // namespace
