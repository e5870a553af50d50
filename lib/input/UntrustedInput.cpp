//===- UntrustedInput.cpp - Reading files that others sent ----------------===//
#include "input/UntrustedInput.h"
#include "support/Process.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/IR/Block.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Signals.h"
#include "llvm/Support/raw_ostream.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mlir;

//===----------------------------------------------------------------------===//
// Large stacks
//===----------------------------------------------------------------------===//

namespace {
struct StackJob {
  llvm::function_ref<void()> fn;
};
} // namespace

static void *runStackJob(void *job) {
  static_cast<StackJob *>(job)->fn();
  return nullptr;
}

void orvane::runOnLargeStack(llvm::function_ref<void()> fn,
                             std::size_t stackBytes) {
  StackJob job{fn};
  // glibc maps the stack without touching it, so only the pages that the
  // recursion reaches are ever committed. Under an address-space limit that
  // leaves no room for the reservation, take the largest quarter that fits.
  for (std::size_t size = stackBytes; size >= (std::size_t(16) << 20);
       size /= 4) {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0)
      break;
    bool started = pthread_attr_setstacksize(&attr, size) == 0 &&
                   pthread_create(&thread, &attr, runStackJob, &job) == 0;
    pthread_attr_destroy(&attr);
    if (started) {
      pthread_join(thread, nullptr);
      return;
    }
  }
  fn();
}

//===----------------------------------------------------------------------===//
// Text: nesting pre-scan
//===----------------------------------------------------------------------===//

// MLIR's parser recurses once per region, dictionary, array, type or
// parenthesis it enters, and once per unary minus of an affine expression.
// The scan follows the same brackets, outside string literals and comments,
// in one pass, and bounds two depths by the limit: braces, brackets and angle
// brackets, and apart from them parentheses (with runs of minus signs). The
// generic form writes a region list as `({` and properties as `<{...}>`
// where the custom form writes `{` and keywords: those parentheses, angle
// brackets and property braces do not count, so that both forms of the same
// IR nest equally deep and whatever is read prints in either form as text
// that reads back.
LogicalResult orvane::checkTextNesting(const llvm::SourceMgr &sourceMgr,
                                       unsigned bufferId, MLIRContext &context,
                                       const orvane::ReadLimits &limits,
                                       StringRef splitMarker) {
  const llvm::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(bufferId);
  const char *p = buffer->getBufferStart();
  const char *end = buffer->getBufferEnd();
  // How each open bracket counts: toward the depth, toward the parentheses,
  // or not at all.
  enum Open : uint8_t { Counted, Paren, Uncounted };
  llvm::SmallVector<Open, 64> stack;
  unsigned parens = 0;
  bool uncountBrace = false;
  unsigned minusRun = 0;
  // Top-level operations other than a module are read into one, which the
  // printer then writes: that module counts as a level from the start.
  auto topDepth = [&](const char *from) -> unsigned {
    const char *q = from;
    while (q < end) {
      if (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') {
        ++q;
      } else if (*q == '/' && q + 1 < end && q[1] == '/') {
        while (q < end && *q != '\n')
          ++q;
      } else {
        break;
      }
    }
    StringRef rest(q, end - q);
    static constexpr StringLiteral moduleWords[] = {"module", "builtin.module",
                                                    "\"builtin.module\""};
    bool module = llvm::any_of(moduleWords, [&](StringRef word) {
      StringRef after = rest;
      return after.consume_front(word) &&
             (after.empty() || !(llvm::isAlnum(after.front()) ||
                                 StringRef("_.$-").contains(after.front())));
    });
    return module ? 0 : 1;
  };
  unsigned depth = topDepth(p);

  auto refuse = [&](const char *at) {
    auto [line, column] =
        sourceMgr.getLineAndColumn(llvm::SMLoc::getFromPointer(at), bufferId);
    emitError(FileLineColLoc::get(&context, buffer->getBufferIdentifier(), line,
                                  column))
        << "input nests deeper than " << limits.maxNesting << " levels";
    return failure();
  };
  auto skipBlanks = [&](const char *q) {
    while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
      ++q;
    return q;
  };

  bool atLineStart = true;
  while (p < end) {
    if (atLineStart && !splitMarker.empty() &&
        StringRef(p, end - p).starts_with(splitMarker)) {
      stack.clear();
      parens = 0;
      depth = topDepth(p + splitMarker.size());
    }
    atLineStart = false;
    char c = *p;
    switch (c) {
    case '\n':
      atLineStart = true;
      [[fallthrough]];
    case ' ':
    case '\t':
    case '\r':
      ++p;
      continue;
    case '"':
      // A string ends at its closing quote or, unterminated, at the line end.
      for (++p; p < end && *p != '"' && *p != '\n'; ++p)
        if (*p == '\\' && p + 1 < end && p[1] != '\n')
          ++p;
      if (p < end && *p == '"')
        ++p;
      minusRun = 0;
      continue;
    case '/':
      if (p + 1 < end && p[1] == '/') {
        while (p < end && *p != '\n')
          ++p;
        continue;
      }
      break;
    case '-':
      if (p + 1 < end && p[1] == '>') {
        p += 2;
        minusRun = 0;
        continue;
      }
      if (parens + ++minusRun > limits.maxNesting)
        return refuse(p);
      ++p;
      continue;
    case '{':
    case '[':
    case '<': {
      Open open = Counted;
      if (c == '<' && *skipBlanks(p + 1) == '{')
        open = Uncounted;
      else if (c == '{' && uncountBrace)
        open = Uncounted;
      uncountBrace = c == '<' && open == Uncounted;
      stack.push_back(open);
      // Uncounted brackets come in pairs with counted ones in any text that
      // parses; the bound on all of them keeps the scan's own memory small.
      if ((open == Counted && ++depth > limits.maxNesting) ||
          stack.size() > 4 * size_t(limits.maxNesting))
        return refuse(p);
      ++p;
      minusRun = 0;
      continue;
    }
    case '(': {
      Open open = *skipBlanks(p + 1) == '{' ? Uncounted : Paren;
      stack.push_back(open);
      if ((open == Paren && ++parens > limits.maxNesting) ||
          stack.size() > 4 * size_t(limits.maxNesting))
        return refuse(p);
      break;
    }
    case '>':
      if (p + 1 < end && p[1] == '=') {
        ++p;
        break;
      }
      [[fallthrough]];
    case '}':
    case ']':
    case ')':
      if (!stack.empty()) {
        if (stack.back() == Counted)
          --depth;
        else if (stack.back() == Paren)
          --parens;
        stack.pop_back();
      }
      break;
    default:
      break;
    }
    minusRun = 0;
    uncountBrace = false;
    ++p;
  }
  return success();
}

//===----------------------------------------------------------------------===//
// Input files
//===----------------------------------------------------------------------===//

// MLIR's readers read a file that is not regular until it ends: /dev/zero
// never does, and the buffer's 4 GiB limit ends the tool in an abort. Named
// files are therefore checked with stat before they are opened (opening a
// device can itself have effects), and standard input is read here, within
// the limit.

static std::string tooLarge(const orvane::ReadLimits &limits) {
  return "larger than the input limit of " +
         std::to_string(limits.maxInputBytes >> 20) + " MiB";
}

/// Opens the regular file `path` for reading after the checks of
/// openUntrustedInput; -1 with `reason` set otherwise. `size` is its size.
static int openRegularFile(StringRef path, std::string *reason,
                           const orvane::ReadLimits &limits,
                           std::uint64_t &size) {
  llvm::SmallString<256> name(path);
  auto check = [&](const struct stat &file) {
    if (!S_ISREG(file.st_mode))
      *reason = "not a regular file";
    else if (static_cast<std::uint64_t>(file.st_size) > limits.maxInputBytes)
      *reason = tooLarge(limits);
    else
      return true;
    return false;
  };
  struct stat file;
  if (stat(name.c_str(), &file) != 0) {
    *reason = std::strerror(errno);
    return -1;
  }
  if (!check(file))
    return -1;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return -1;
  }
  // The name may have been pointed elsewhere since the stat.
  if (fstat(fd, &file) != 0 || !check(file)) {
    if (reason->empty())
      *reason = std::strerror(errno);
    close(fd);
    return -1;
  }
  size = file.st_size;
  return fd;
}

/// Copies standard input, up to the limit, into an anonymous file; its
/// descriptor, positioned at the start, or -1 with `reason` set.
static int copyStandardInput(std::string *reason,
                             const orvane::ReadLimits &limits) {
  int copy = memfd_create("orvane-stdin", MFD_CLOEXEC);
  if (copy < 0) {
    *reason =
        std::string("cannot hold standard input: ") + std::strerror(errno);
    return -1;
  }
  static constexpr std::size_t chunkBytes = 1 << 16;
  std::unique_ptr<char[]> chunk(new char[chunkBytes]);
  std::uint64_t total = 0;
  while (true) {
    ssize_t n = read(STDIN_FILENO, chunk.get(), chunkBytes);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      *reason = std::strerror(errno);
      break;
    }
    if (n == 0) {
      if (lseek(copy, 0, SEEK_SET) == 0)
        return copy;
      *reason = std::strerror(errno);
      break;
    }
    total += n;
    if (total > limits.maxInputBytes) {
      *reason = "standard input is " + tooLarge(limits);
      break;
    }
    for (ssize_t written = 0; written < n;) {
      ssize_t w = write(copy, chunk.get() + written, n - written);
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0) {
        *reason =
            std::string("cannot hold standard input: ") + std::strerror(errno);
        close(copy);
        return -1;
      }
      written += w;
    }
  }
  close(copy);
  return -1;
}

std::unique_ptr<llvm::MemoryBuffer>
orvane::openUntrustedInput(StringRef path, std::string *reason,
                           const ReadLimits &limits) {
  reason->clear();
  bool standardInput = path == "-";
  std::uint64_t size = 0;
  int fd = -1;
  if (standardInput) {
    fd = copyStandardInput(reason, limits);
    struct stat file;
    if (fd >= 0 && fstat(fd, &file) == 0)
      size = file.st_size;
  } else {
    fd = openRegularFile(path, reason, limits, size);
  }
  if (fd < 0)
    return nullptr;
  auto buffer = llvm::MemoryBuffer::getOpenFile(
      fd, standardInput ? "<stdin>" : path, size,
      /*RequiresNullTerminator=*/true);
  close(fd);
  if (!buffer) {
    *reason = buffer.getError().message();
    return nullptr;
  }
  return std::move(*buffer);
}

LogicalResult orvane::prepareUntrustedInput(StringRef path, std::string *reason,
                                            const ReadLimits &limits) {
  reason->clear();
  llvm::SmallString<256> name(path);
  struct stat file;
  if (path != "-" && stat(name.c_str(), &file) != 0 && errno == ENOENT)
    return success();
  if (path == "-") {
    int copy = copyStandardInput(reason, limits);
    if (copy < 0)
      return failure();
    bool moved = dup2(copy, STDIN_FILENO) == STDIN_FILENO;
    if (!moved)
      *reason = std::strerror(errno);
    close(copy);
    return success(moved);
  }
  std::uint64_t size;
  int fd = openRegularFile(path, reason, limits, size);
  if (fd < 0)
    return failure();
  close(fd);
  return success();
}

StringRef orvane::findInputArgument(int argc, char **argv,
                                    ArrayRef<StringRef> valueOptions) {
  llvm::DenseMap<StringRef, llvm::cl::Option *> &options =
      llvm::cl::getRegisteredOptions();
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (arg == "--")
      return i + 1 < argc ? argv[i + 1] : "-";
    if (arg.size() < 2 || arg.front() != '-')
      return arg;
    StringRef name = arg.ltrim('-');
    if (name.contains('='))
      continue;
    auto option = options.find(name);
    if (llvm::is_contained(valueOptions, name) ||
        (option != options.end() &&
         option->second->getValueExpectedFlag() == llvm::cl::ValueRequired))
      ++i;
  }
  return "-";
}

//===----------------------------------------------------------------------===//
// Bytecode: supervised read
//===----------------------------------------------------------------------===//

namespace {
/// How the child process reports a read that ended within the limits.
enum ChildStatus : int {
  ReadEnded = 0,
  TooDeep = 3,
};
} // namespace

/// How deep the regions under the operations of `work` (each with the depth
/// it starts at) nest, iteratively: the IR is untrusted and may be far
/// deeper than any stack.
static unsigned
regionDepth(llvm::SmallVector<std::pair<Operation *, unsigned>> work) {
  unsigned deepest = 0;
  while (!work.empty()) {
    auto [op, depth] = work.pop_back_val();
    for (Region &region : op->getRegions()) {
      deepest = std::max(deepest, depth + 1);
      for (Block &block : region)
        for (Operation &nested : block)
          work.push_back({&nested, depth + 1});
    }
  }
  return deepest;
}

static unsigned regionDepth(Block &top) {
  llvm::SmallVector<std::pair<Operation *, unsigned>> work;
  for (Operation &op : top)
    work.push_back({&op, 0});
  return regionDepth(std::move(work));
}

LogicalResult orvane::checkRegionDepth(Operation *op, Location loc,
                                       const ReadLimits &limits) {
  if (regionDepth({{op, 0}}) <= limits.maxNesting)
    return success();
  return emitError(loc) << "bytecode input refused: its regions nest deeper "
                           "than "
                        << limits.maxNesting << " levels";
}

[[noreturn]] static void readInChild(llvm::MemoryBufferRef buffer,
                                     MLIRContext &parent,
                                     const orvane::ReadLimits &limits,
                                     std::uint64_t memoryBytes,
                                     unsigned timeMillis) {
  // Die by the signal, quietly: no stack dump, no symbolizer, no core.
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGTRAP})
    signal(sig, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  if (std::uint64_t now = orvane::process::memoryInUse().mapped) {
    rlimit memory = {now + memoryBytes, now + memoryBytes};
    setrlimit(RLIMIT_AS, &memory);
  }
  // A backstop for a parent that stops watching.
  rlim_t seconds = timeMillis / 1000 + 2;
  rlimit cpu = {seconds, seconds};
  setrlimit(RLIMIT_CPU, &cpu);

  // A context of its own: the parent's may own a thread pool whose threads
  // do not exist in this process.
  MLIRContext context(parent.getDialectRegistry(),
                      MLIRContext::Threading::DISABLED);
  context.allowUnregisteredDialects(parent.allowsUnregisteredDialects());
  ScopedDiagnosticHandler silence(&context,
                                  [](Diagnostic &) { return success(); });
  Block block;
  int status = ReadEnded;
  if (succeeded(readBytecodeFile(buffer, &block, ParserConfig(&context)))) {
    // As for text, a module wraps top-level operations other than one
    // module, and each region prints as one level of braces.
    bool wrapped =
        !llvm::hasSingleElement(block) || !isa<ModuleOp>(block.front());
    if (regionDepth(block) + wrapped > limits.maxNesting)
      status = TooDeep;
    else
      for (Operation &op : block)
        (void)verify(&op);
  }
  _exit(status);
}

static std::uint64_t nowMillis() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::uint64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

/// The memory and time a read of `size` bytes may take.
static std::uint64_t readMemoryBytes(std::uint64_t size,
                                     const orvane::ReadLimits &limits) {
  return limits.memoryBaseBytes + limits.memoryPerInputByte * size;
}
static unsigned readTimeMillis(std::uint64_t size,
                               const orvane::ReadLimits &limits) {
  return limits.timeBaseMillis +
         static_cast<unsigned>((limits.timePerMiBMillis * size) >> 20);
}

/// Why a read that did not end normally, with `status` from waitpid, is
/// refused.
static std::string refusalReason(bool timedOut, int status,
                                 std::uint64_t memoryBytes,
                                 unsigned timeMillis) {
  std::string reason;
  llvm::raw_string_ostream os(reason);
  if (timedOut)
    os << "reading it takes longer than the limit of " << timeMillis << " ms";
  else if (WIFSIGNALED(status))
    os << "MLIR's bytecode reader ended by signal " << WTERMSIG(status) << " ("
       << strsignal(WTERMSIG(status)) << ") within the limits of "
       << (memoryBytes >> 20) << " MiB and " << timeMillis << " ms";
  else
    os << "MLIR's bytecode reader ended with status " << WEXITSTATUS(status);
  return reason;
}

LogicalResult orvane::checkBytecodeReads(llvm::MemoryBufferRef buffer,
                                         MLIRContext &context, Location loc,
                                         const ReadLimits &limits) {
  std::uint64_t memoryBytes = readMemoryBytes(buffer.getBufferSize(), limits);
  unsigned timeMillis = readTimeMillis(buffer.getBufferSize(), limits);

  pid_t child = fork();
  if (child < 0)
    return emitError(loc) << "cannot start the bytecode reader: "
                          << std::strerror(errno);
  if (child == 0)
    readInChild(buffer, context, limits, memoryBytes, timeMillis);

  // Watch the child with system calls only: nothing here allocates, so the
  // watch holds whatever the child does. A pidfd wakes the parent as soon
  // as the child ends; without one (old kernels), poll its status.
  std::uint64_t deadline = nowMillis() + timeMillis;
  int status = 0;
  bool timedOut = false;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  unsigned pauseMicros = 200;
  while (true) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR))
      break;
    std::uint64_t now = nowMillis();
    if (now >= deadline) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        ;
      timedOut = true;
      break;
    }
    if (pidfd >= 0) {
      pollfd ended = {pidfd, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(deadline - now));
    } else {
      usleep(pauseMicros);
      pauseMicros = std::min(pauseMicros * 2, 20000u);
    }
  }
  if (pidfd >= 0)
    close(pidfd);

  if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == ReadEnded)
    return success();
  InFlightDiagnostic diag = emitError(loc);
  diag << "bytecode input refused: ";
  if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == TooDeep)
    diag << "its regions nest deeper than " << limits.maxNesting << " levels";
  else
    diag << refusalReason(timedOut, status, memoryBytes, timeMillis);
  return diag;
}

//===----------------------------------------------------------------------===//
// Supervised tools
//===----------------------------------------------------------------------===//

// Reading bytecode in a child and then again in the tool cost a second read
// (about as much as the rest of a bytecode-to-text run). So a tool runs
// whole in a child instead, and the parent only watches: the child reads
// once, and tells the parent over a pipe when a read starts (with its
// limits and file name) and when it ends. A death between the two is the
// reader's; any other end is the tool's own, passed on unchanged.

namespace {
/// What the child of a supervised tool tells the supervisor. One write of
/// at most PIPE_BUF bytes is atomic, so each message arrives whole.
struct ReadMessage {
  enum Kind : std::uint32_t { Start, End } kind;
  std::uint32_t timeMillis;
  std::uint64_t memoryBytes;
  char file[1024];
};
static_assert(sizeof(ReadMessage) <= PIPE_BUF, "messages must be atomic");
} // namespace

/// The write end of the pipe to the supervisor, in its child; -1 elsewhere.
static int supervisorPipe = -1;

/// The signals of a crash, which LLVM's handlers would answer with a stack
/// dump (starting a symbolizer) and the tool's with a core file.
static constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE,
                                       SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

/// Signals that end the tool from outside, read or not.
static bool isTermination(int sig) {
  return sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
}

static void writeAll(int fd, const void *data, std::size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    bytes += n;
    size -= n;
  }
}

/// A crash during a read: remove the partial outputs as LLVM's handler
/// would, and die by the signal (SA_RESETHAND made its action the default).
static void dieQuietly(int sig) {
  llvm::sys::RunInterruptHandlers();
  raise(sig);
}

struct orvane::SupervisedRead::State {
  struct sigaction handlers[std::size(crashSignals)];
  rlimit memory, cpu, core;
  stack_t oldStack;
  std::unique_ptr<char[]> stack;
  int savedStderr = -1, heldStderr = -1;
  bool reading = true;
};

bool orvane::SupervisedRead::isSupervised() { return supervisorPipe >= 0; }

orvane::SupervisedRead::SupervisedRead(llvm::MemoryBufferRef buffer,
                                       const ReadLimits &limits) {
  if (!isSupervised())
    return;
  state = std::make_unique<State>();
  ReadMessage message = {};
  message.kind = ReadMessage::Start;
  message.memoryBytes = readMemoryBytes(buffer.getBufferSize(), limits);
  message.timeMillis = readTimeMillis(buffer.getBufferSize(), limits);
  StringRef file = buffer.getBufferIdentifier();
  std::memcpy(message.file, file.data(),
              std::min(file.size(), sizeof(message.file) - 1));

  // What the read writes to standard error waits in an anonymous file: a
  // read that dies leaves only the supervisor's diagnostic.
  state->heldStderr = memfd_create("orvane-read-stderr", MFD_CLOEXEC);
  if (state->heldStderr >= 0) {
    state->savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (state->savedStderr < 0 ||
        dup2(state->heldStderr, STDERR_FILENO) != STDERR_FILENO) {
      close(state->heldStderr);
      state->heldStderr = -1;
    }
  }

  // A crash runs on a stack of its own, so that an overflow of the read's
  // stack still reaches the handler.
  static constexpr std::size_t stackBytes = 1 << 16;
  state->stack.reset(new char[stackBytes]);
  stack_t stack = {};
  stack.ss_sp = state->stack.get();
  stack.ss_size = stackBytes;
  sigaltstack(&stack, &state->oldStack);
  struct sigaction quiet = {};
  quiet.sa_handler = dieQuietly;
  quiet.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&quiet.sa_mask);
  for (auto [sig, old] : llvm::zip(crashSignals, state->handlers))
    sigaction(sig, &quiet, &old);

  // Soft limits only, so that end() can lift them again.
  getrlimit(RLIMIT_CORE, &state->core);
  rlimit core = {0, state->core.rlim_max};
  setrlimit(RLIMIT_CORE, &core);
  getrlimit(RLIMIT_AS, &state->memory);
  if (std::uint64_t now = orvane::process::memoryInUse().mapped) {
    rlimit memory = {
        std::min<rlim_t>(now + message.memoryBytes, state->memory.rlim_cur),
        state->memory.rlim_max};
    setrlimit(RLIMIT_AS, &memory);
  }
  // A backstop for a supervisor that stops watching.
  getrlimit(RLIMIT_CPU, &state->cpu);
  rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    rlim_t seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     message.timeMillis / 1000 + 2;
    rlimit cpu = {std::min(seconds, state->cpu.rlim_cur), state->cpu.rlim_max};
    setrlimit(RLIMIT_CPU, &cpu);
  }
  writeAll(supervisorPipe, &message, sizeof(message));
}

void orvane::SupervisedRead::end() {
  if (!state || !state->reading)
    return;
  state->reading = false;
  setrlimit(RLIMIT_AS, &state->memory);
  setrlimit(RLIMIT_CPU, &state->cpu);
  setrlimit(RLIMIT_CORE, &state->core);
  for (auto [sig, old] : llvm::zip(crashSignals, state->handlers))
    sigaction(sig, &old, nullptr);
  sigaltstack(&state->oldStack, nullptr);
  if (state->heldStderr >= 0)
    dup2(state->savedStderr, STDERR_FILENO);
  if (state->savedStderr >= 0)
    close(state->savedStderr);

  ReadMessage message = {};
  message.kind = ReadMessage::End;
  writeAll(supervisorPipe, &message, sizeof(message));

  // MLIR's own diagnostics of a read that ended, after the supervisor no
  // longer times it: standard error may be slow.
  if (state->heldStderr < 0)
    return;
  if (lseek(state->heldStderr, 0, SEEK_SET) == 0) {
    char chunk[4096];
    ssize_t n;
    while ((n = read(state->heldStderr, chunk, sizeof(chunk))) > 0 ||
           (n < 0 && errno == EINTR))
      if (n > 0)
        writeAll(STDERR_FILENO, chunk, n);
  }
  close(state->heldStderr);
}

orvane::SupervisedRead::~SupervisedRead() { end(); }

/// The supervised child, for the handler that passes signals on to it.
static volatile pid_t supervisedChild = -1;
static volatile sig_atomic_t forwardedSignal = 0;

static void forwardSignal(int sig, siginfo_t *info, void *) {
  // The terminal signals the whole process group, the child included; pass
  // on only what was sent to this process alone.
  if (info && info->si_code > 0)
    return;
  forwardedSignal = sig;
  kill(supervisedChild, sig);
}

/// Reads the messages waiting on `control`; false once the pipe is closed.
static bool readMessages(int control, bool &reading, ReadMessage &current,
                         std::uint64_t &deadline) {
  while (true) {
    ReadMessage message;
    ssize_t n = read(control, &message, sizeof(message));
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0)
      return false;
    if (n != static_cast<ssize_t>(sizeof(message)))
      return true;
    reading = message.kind == ReadMessage::Start;
    if (reading) {
      current = message;
      current.file[sizeof(current.file) - 1] = 0;
      deadline = nowMillis() + message.timeMillis;
    }
  }
}

/// Stops a read past its deadline. SIGTERM first, which LLVM's handler
/// answers by removing the partial outputs; SIGKILL if that is not enough.
static void stopChild(pid_t child, int pidfd, int &status) {
  kill(child, SIGTERM);
  std::uint64_t giveUp = nowMillis() + 1000;
  while (true) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR))
      return;
    std::uint64_t now = nowMillis();
    if (now >= giveUp)
      break;
    if (pidfd >= 0) {
      pollfd ended = {pidfd, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(giveUp - now));
    } else {
      usleep(10000);
    }
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    ;
}

/// Watches `child` until it ends; returns the status to exit with.
static int supervise(pid_t child, int control, int refusedStatus) {
  supervisedChild = child;
  static constexpr int passedOn[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction forward = {}, before[std::size(passedOn)];
  forward.sa_sigaction = forwardSignal;
  forward.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&forward.sa_mask);
  for (auto [sig, old] : llvm::zip(passedOn, before))
    sigaction(sig, &forward, &old);
  // A tool may hold them back until it can take them (the child inherits
  // that); this side passes them on from here.
  sigset_t passed;
  sigemptyset(&passed);
  for (int sig : passedOn)
    sigaddset(&passed, sig);
  pthread_sigmask(SIG_UNBLOCK, &passed, nullptr);
  fcntl(control, F_SETFL, fcntl(control, F_GETFL) | O_NONBLOCK);

  // A pidfd wakes the watch as soon as the child ends; without one (old
  // kernels) the closing of the pipe does, or a look every 50 ms.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  ReadMessage current = {};
  bool reading = false, open = true, timedOut = false;
  std::uint64_t deadline = 0;
  int status = 0;
  while (true) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child)
      break;
    if (done < 0 && errno != EINTR) {
      llvm::errs() << "error: lost the tool's process: " << std::strerror(errno)
                   << "\n";
      status = W_EXITCODE(refusedStatus, 0);
      break;
    }
    int wait = -1;
    if (reading) {
      std::uint64_t now = nowMillis();
      if (now >= deadline) {
        stopChild(child, pidfd, status);
        timedOut = true;
        break;
      }
      wait = static_cast<int>(deadline - now);
    }
    if (pidfd < 0)
      wait = wait < 0 ? 50 : std::min(wait, 50);
    pollfd watched[2] = {{open ? control : -1, POLLIN, 0}, {pidfd, POLLIN, 0}};
    poll(watched, 2, wait);
    if (open)
      open = readMessages(control, reading, current, deadline);
  }
  // Messages sent just before the end.
  if (open && !timedOut)
    readMessages(control, reading, current, deadline);
  if (pidfd >= 0)
    close(pidfd);
  close(control);
  for (auto [sig, old] : llvm::zip(passedOn, before))
    sigaction(sig, &old, nullptr);

  int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  bool fromOutside = sig && (isTermination(sig) || sig == forwardedSignal);
  if (timedOut || (reading && !fromOutside)) {
    llvm::errs() << current.file << ":0:0: error: bytecode input refused: "
                 << refusalReason(timedOut, status, current.memoryBytes,
                                  current.timeMillis)
                 << "\n";
    return refusedStatus;
  }
  if (!sig)
    return WEXITSTATUS(status);
  // End as the tool ended, without a second core file.
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  return 128 + sig;
}

int orvane::runSupervisedTool(llvm::function_ref<int()> tool,
                              int refusedStatus) {
  // Nothing buffered may be written twice, once by each process.
  llvm::outs().flush();
  llvm::errs().flush();
  std::fflush(nullptr);
  // An ignored SIGCHLD, inherited from whoever started the tool, would let
  // the child vanish without a status.
  signal(SIGCHLD, SIG_DFL);
  int control[2];
  if (pipe2(control, O_CLOEXEC) != 0) {
    llvm::errs() << "error: cannot supervise the input's read: "
                 << std::strerror(errno) << "\n";
    return refusedStatus;
  }
  pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    llvm::errs() << "error: cannot supervise the input's read: "
                 << std::strerror(errno) << "\n";
    close(control[0]);
    close(control[1]);
    return refusedStatus;
  }
  if (child > 0) {
    close(control[1]);
    return supervise(child, control[0], refusedStatus);
  }

  close(control[0]);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent)
    _exit(refusedStatus);
  supervisorPipe = control[1];
  int status = refusedStatus;
  // The signals from outside go to the tool's thread, never to this one,
  // which only waits for it: a tool may then take them on a thread of its
  // own with every other thread blocking them.
  sigset_t outside, before;
  sigemptyset(&outside);
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&outside, sig);
  pthread_sigmask(SIG_BLOCK, &outside, &before);
  runOnLargeStack([&] {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    status = tool();
  });
  std::exit(status);
}

//===----------------------------------------------------------------------===//
// Entry point
//===----------------------------------------------------------------------===//

/// Reads bytecode once, inside a supervised tool. The parse and its
/// verification run on this thread: threads started under the memory limit
/// would take their stacks from it.
static OwningOpRef<ModuleOp> readSupervised(llvm::SourceMgr &sourceMgr,
                                            MLIRContext &context,
                                            const orvane::ReadLimits &limits) {
  const llvm::MemoryBuffer *buffer =
      sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  bool threaded = context.isMultithreadingEnabled();
  context.disableMultithreading();
  OwningOpRef<ModuleOp> module;
  {
    orvane::SupervisedRead read(buffer->getMemBufferRef(), limits);
    module = parseSourceFile<ModuleOp>(sourceMgr, ParserConfig(&context));
  }
  context.enableMultithreading(threaded);
  Location loc =
      FileLineColLoc::get(&context, buffer->getBufferIdentifier(), 0, 0);
  if (module && failed(orvane::checkRegionDepth(*module, loc, limits)))
    return {};
  return module;
}

OwningOpRef<ModuleOp> orvane::readUntrustedFile(llvm::SourceMgr &sourceMgr,
                                                MLIRContext &context,
                                                const ReadLimits &limits) {
  unsigned id = sourceMgr.getMainFileID();
  const llvm::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(id);
  OwningOpRef<ModuleOp> module;
  // The child of a bytecode read verifies on this stack too.
  runOnLargeStack(
      [&] {
        if (isBytecode(buffer->getMemBufferRef())) {
          if (SupervisedRead::isSupervised()) {
            module = readSupervised(sourceMgr, context, limits);
            return;
          }
          Location loc = FileLineColLoc::get(
              &context, buffer->getBufferIdentifier(), 0, 0);
          if (failed(checkBytecodeReads(buffer->getMemBufferRef(), context, loc,
                                        limits)))
            return;
        } else if (failed(checkTextNesting(sourceMgr, id, context, limits))) {
          return;
        }
        module = parseSourceFile<ModuleOp>(sourceMgr, ParserConfig(&context));
      },
      limits.stackBytes);
  return module;
}
