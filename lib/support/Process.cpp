//===- Process.cpp - Running programs within limits -----------------------===//
#include "support/Process.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvane::process;

//===----------------------------------------------------------------------===//
// What an interrupt cleans up
//===----------------------------------------------------------------------===//

namespace {
/// The process groups of the running children. The signal handler reads
/// them, so they are a fixed table of atomics: a handler may neither lock
/// nor allocate. A child that finds no free slot still dies with the tool.
constexpr unsigned kMaxGroups = 512;
std::atomic<pid_t> liveGroups[kMaxGroups];
/// The tool is being ended by a signal.
std::atomic<bool> ending{false};
/// A tool that reports on an interrupt has had one.
std::atomic<bool> interruptSeen{false};
int wakeFds[2] = {-1, -1};

void addGroup(pid_t group) {
  for (std::atomic<pid_t> &slot : liveGroups) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group))
      return;
  }
}

void removeGroup(pid_t group) {
  for (std::atomic<pid_t> &slot : liveGroups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0))
      return;
  }
}

void killGroups() {
  for (std::atomic<pid_t> &slot : liveGroups)
    if (pid_t group = slot.load())
      ::kill(-group, SIGKILL);
}

// Never destroyed: the interrupt's thread may use them while the tool's
// static objects go.
std::mutex &pathsMutex() {
  static auto *mutex = new std::mutex;
  return *mutex;
}
std::vector<std::string> &temporaryPaths() {
  static auto *paths = new std::vector<std::string>;
  return *paths;
}

void removePath(const std::string &path) {
  if (llvm::sys::fs::is_directory(path))
    llvm::sys::fs::remove_directories(path);
  else
    llvm::sys::fs::remove(path);
}

void onSignal(int signal) {
  int saved = errno;
  killGroups();
  unsigned char byte = static_cast<unsigned char>(signal);
  // A failure cannot be helped inside a handler.
  ssize_t sent = write(wakeFds[1], &byte, 1);
  (void)sent;
  errno = saved;
}

// Ends the tool by `signal` once the children are gone and the temporary
// paths removed; on a thread where anything may be called.
[[noreturn]] void endBySignal(int signal) {
  ending = true;
  killGroups();
  {
    std::lock_guard<std::mutex> lock(pathsMutex());
    for (const std::string &path : temporaryPaths())
      removePath(path);
  }
  llvm::sys::RunInterruptHandlers();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// The handler only kills and wakes this thread, which cleans up where
// anything may be called, and ends the tool by the signal it got.
[[noreturn]] void cleanUpAfterSignal() {
  unsigned char byte = 0;
  while (read(wakeFds[0], &byte, 1) != 1) {
  }
  endBySignal(byte);
}

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Kills every child process, also those started by other means than
// `Child` (LLVM's ExecuteAndWait, for Yosys), which share the tool's
// process group and so are not reached by a signal sent to the tool alone.
// A child not yet reaped keeps its pid, so none can be another's.
void killChildren() {
  llvm::SmallVector<pid_t> found;
  std::error_code error;
  for (llvm::sys::fs::directory_iterator task("/proc/self/task", error), end;
       task != end && !error; task.increment(error)) {
    auto text = llvm::MemoryBuffer::getFileAsStream(task->path() + "/children");
    if (!text)
      continue;
    llvm::SmallVector<llvm::StringRef> pids;
    (*text)->getBuffer().split(pids, ' ', -1, /*KeepEmpty=*/false);
    for (llvm::StringRef word : pids) {
      pid_t pid = 0;
      if (!word.trim().getAsInteger(10, pid) && pid > 0)
        found.push_back(pid);
    }
  }
  for (pid_t pid : found)
    ::kill(pid, SIGKILL);
}

// Never destroyed, like the paths: the signal's thread may run them while
// the tool's static objects go.
std::mutex &hooksMutex() {
  static auto *mutex = new std::mutex;
  return *mutex;
}
std::list<std::function<void()>> &hooks() {
  static auto *list = new std::list<std::function<void()>>;
  return *list;
}

// Takes the interrupt signals, which every other thread blocks, so that no
// library's handler (Z3 installs one around its checks) ever sees them. The
// first stops the work and lets the tool report; one that comes later,
// after the tool has had time to stop, ends it at once. The supervisor
// passes a signal to the whole group on too, so a second one soon after
// the first is the same interrupt.
[[noreturn]] void takeInterrupts(sigset_t set) {
  std::optional<Clock::time_point> first;
  while (true) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0)
      continue;
    // A hang-up leaves no one to report to.
    if (signal == SIGHUP)
      endBySignal(signal);
    if (first) {
      if (Clock::now() - *first >= std::chrono::seconds(2))
        endBySignal(signal);
      continue;
    }
    first = Clock::now();
    interruptSeen = true;
    killGroups();
    killChildren();
    std::lock_guard<std::mutex> lock(hooksMutex());
    for (const std::function<void()> &hook : hooks())
      hook();
  }
}
} // namespace

void orvane::process::cleanUpOnInterrupt() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(wakeFds, O_CLOEXEC) != 0)
      return;
    std::thread(cleanUpAfterSignal).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kInterruptSignals)
      sigaction(signal, &action, nullptr);
  });
}

static sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterruptSignals)
    sigaddset(&set, signal);
  return set;
}

void orvane::process::holdInterrupts() {
  sigset_t set = interruptSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void orvane::process::reportOnInterrupt() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(takeInterrupts, set).detach();
  });
}

bool orvane::process::interrupted() {
  return interruptSeen.load(std::memory_order_relaxed);
}

InterruptHook::InterruptHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hooksMutex());
  at = hooks().insert(hooks().end(), std::move(hook));
  // An interrupt that came first still reaches it.
  if (interruptSeen)
    (*at)();
}

InterruptHook::~InterruptHook() {
  std::lock_guard<std::mutex> lock(hooksMutex());
  hooks().erase(at);
}

int orvane::process::anonymousFile() {
  llvm::SmallString<128> dir;
  llvm::sys::path::system_temp_directory(/*ErasedOnReboot=*/true, dir);
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT))
    return fd;
  // A file system without unnamed files: a named one, its name removed at
  // once, before anything is written to it.
  llvm::SmallString<128> path;
  if (llvm::sys::fs::createUniqueFile(
          dir + "/orvane-check-%%%%%%", fd, path, llvm::sys::fs::OF_None,
          llvm::sys::fs::owner_read | llvm::sys::fs::owner_write))
    return -1;
  llvm::sys::fs::remove(path);
  return fd;
}

TemporaryPath::TemporaryPath(std::string path) : value(std::move(path)) {
  std::lock_guard<std::mutex> lock(pathsMutex());
  temporaryPaths().push_back(value);
}

void TemporaryPath::keep() {
  if (kept)
    return;
  kept = true;
  std::lock_guard<std::mutex> lock(pathsMutex());
  std::vector<std::string> &paths = temporaryPaths();
  auto it = std::find(paths.begin(), paths.end(), value);
  if (it != paths.end())
    paths.erase(it);
}

TemporaryPath::~TemporaryPath() {
  if (kept)
    return;
  removePath(value);
  keep();
}

//===----------------------------------------------------------------------===//
// Children
//===----------------------------------------------------------------------===//

// Descriptors from 3 up, so that moving them to 0, 1 and 2 in the child
// never overwrites one not yet moved.
static int aboveStandard(int fd) {
  if (fd < 0 || fd > 2)
    return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

static int openForWriting(const std::string &path) {
  return aboveStandard(
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

static bool makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0)
    return false;
  fds[0] = aboveStandard(fds[0]);
  fds[1] = aboveStandard(fds[1]);
  return fds[0] >= 0 && fds[1] >= 0;
}

static void closeFd(int &fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

Child::Child(const Command &command)
    : onOutput(command.onOutput), keptErrorBytes(command.keptErrorBytes) {
  // Everything the child needs is made here: after fork, in a process with
  // other threads, the child may only make async-signal-safe calls.
  std::vector<char *> argv;
  for (const std::string &arg : command.args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, execPipe[2] = {-1, -1};
  int in = command.inputFd >= 0
               ? fcntl(command.inputFd, F_DUPFD_CLOEXEC, 3)
               : aboveStandard(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int out = -1, err = -1;
  if (!command.outputFile.empty())
    out = openForWriting(command.outputFile);
  else if (!command.onOutput)
    out = aboveStandard(open("/dev/null", O_WRONLY | O_CLOEXEC));
  else if (makePipe(outPipe))
    out = outPipe[1];
  if (command.errorFile.empty())
    err = makePipe(errPipe) ? errPipe[1] : -1;
  else if (command.errorFile == command.outputFile)
    err = out;
  else
    err = openForWriting(command.errorFile);
  bool ok = in >= 0 && out >= 0 && err >= 0 && makePipe(execPipe);
  struct rlimit memory = {command.memoryBytes, command.memoryBytes};
  struct rlimit file = {command.fileBytes, command.fileBytes};
  const char *program = command.program.c_str();
  pid_t parent = getpid();

  pid = ok ? fork() : -1;
  if (pid == 0) {
    // The kernel kills this process when the thread that forked it ends; a
    // parent already gone is seen here.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      sigaction(signal, &byDefault, nullptr);
    if (dup2(in, 0) >= 0 && dup2(out, 1) >= 0 && dup2(err, 2) >= 0 &&
        (!command.memoryBytes || setrlimit(RLIMIT_AS, &memory) == 0) &&
        (!command.fileBytes || setrlimit(RLIMIT_FSIZE, &file) == 0))
      execv(program, argv.data());
    int error = errno;
    ssize_t sent = write(execPipe[1], &error, sizeof(error));
    (void)sent;
    _exit(127);
  }

  int forkError = ok && pid < 0 ? errno : 0;
  if (pid > 0) {
    // Made here too, so that the group exists before anything signals it.
    setpgid(pid, pid);
    addGroup(pid);
  }
  closeFd(in);
  if (err != out)
    closeFd(err);
  closeFd(out);
  closeFd(execPipe[1]);
  outFd = outPipe[0];
  errFd = errPipe[0];
  if (pid > 0) {
    // The exec closes the pipe; a failure sends its errno.
    int error = 0;
    ssize_t got;
    while ((got = read(execPipe[0], &error, sizeof(error))) < 0 &&
           errno == EINTR) {
    }
    if (got == sizeof(error)) {
      notStarted =
          "cannot run " + command.program + ": " + std::strerror(error);
      kill();
    } else {
      pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    }
  } else {
    notStarted = "cannot run " + command.program + ": " +
                 (forkError ? std::strerror(forkError)
                            : "cannot open its standard streams");
    pid = -1;
    closeFd(outFd);
    closeFd(errFd);
  }
  closeFd(execPipe[0]);
  for (int fd : {outFd, errFd})
    if (fd >= 0)
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

Child::~Child() {
  if (pid > 0)
    kill();
}

// Kills the group, reaps the leader and closes the pipes.
void Child::kill() {
  ::kill(-pid, SIGKILL);
  removeGroup(pid);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
  closeFd(outFd);
  closeFd(errFd);
  closeFd(pidFd);
}

// One read of a pipe: output goes to the callback, which may ask to stop;
// errors are kept up to the limit.
Child::Read Child::readFrom(int &fd, bool output, Outcome &outcome) {
  char buffer[65536];
  ssize_t got = read(fd, buffer, sizeof(buffer));
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return Read::Empty;
  if (got <= 0) {
    closeFd(fd);
    return Read::Ended;
  }
  llvm::StringRef piece(buffer, size_t(got));
  if (output)
    return onOutput(piece) ? Read::Data : Read::Stop;
  size_t room =
      keptErrorBytes - std::min(keptErrorBytes, outcome.errors.size());
  outcome.errors += piece.take_front(room).str();
  return Read::Data;
}

// Reads what a pipe holds once its writers are gone: at most what a pipe
// can buffer, should one that left the group go on writing.
void Child::drain(int &fd, bool output, Outcome &outcome) {
  for (unsigned reads = 0;
       reads < 32 && fd >= 0 && readFrom(fd, output, outcome) == Read::Data;
       ++reads) {
  }
}

Outcome Child::wait(std::optional<Clock::time_point> deadline) {
  Outcome outcome;
  if (pid <= 0) {
    outcome.message = notStarted;
    return outcome;
  }
  bool stop = false;
  while (true) {
    // The tool is being ended by a signal: nothing more to report.
    while (ending)
      pause();
    // A program started as the interrupt came was not in the table yet.
    if (interruptSeen)
      ::kill(-pid, SIGKILL);
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      break;
    if (stop) {
      outcome.end = Outcome::End::Stopped;
      break;
    }
    if (deadline && Clock::now() >= *deadline) {
      outcome.end = Outcome::End::TimedOut;
      break;
    }
    pollfd fds[3];
    nfds_t count = 0;
    for (int fd : {outFd, errFd, pidFd})
      if (fd >= 0)
        fds[count++] = {fd, POLLIN, 0};
    int timeout = -1;
    if (deadline)
      timeout = int(std::clamp<long long>(
          std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now())
              .count(),
          0, 1 << 30));
    // Without a descriptor for the process, its end is looked for often.
    if (pidFd < 0)
      timeout = timeout < 0 ? 10 : std::min(timeout, 10);
    poll(fds, count, timeout);
    for (nfds_t i = 0; i < count && !stop; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      if (fds[i].fd == outFd)
        stop = readFrom(outFd, /*output=*/true, outcome) == Read::Stop;
      else if (fds[i].fd == errFd)
        readFrom(errFd, /*output=*/false, outcome);
    }
  }

  // The leader has ended or is to be killed; until it is reaped its group
  // id cannot be reused, and whatever it left running in the group goes
  // with it.
  ::kill(-pid, SIGKILL);
  removeGroup(pid);
  // What the program wrote before it ended is still in the pipes.
  if (!stop)
    drain(outFd, /*output=*/true, outcome);
  drain(errFd, /*output=*/false, outcome);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
  closeFd(outFd);
  closeFd(errFd);
  closeFd(pidFd);
  if (outcome.end == Outcome::End::NotStarted) {
    if (WIFSIGNALED(status)) {
      outcome.end = Outcome::End::Signaled;
      outcome.status = WTERMSIG(status);
    } else {
      outcome.end = Outcome::End::Exited;
      outcome.status = WEXITSTATUS(status);
    }
  }
  return outcome;
}

Outcome orvane::process::run(const Command &command,
                             std::optional<Clock::time_point> deadline) {
  Child child(command);
  return child.wait(deadline);
}

MemoryInUse orvane::process::memoryInUse() {
  MemoryInUse use;
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return use;
  char text[128];
  ssize_t n = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (n <= 0)
    return use;
  text[n] = 0;
  unsigned long long pages = 0, resident = 0;
  if (sscanf(text, "%llu %llu", &pages, &resident) != 2)
    return use;
  std::uint64_t pageSize = sysconf(_SC_PAGESIZE);
  use.mapped = pages * pageSize;
  use.resident = resident * pageSize;
  return use;
}
