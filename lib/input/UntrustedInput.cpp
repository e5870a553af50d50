//===- UntrustedInput.cpp - Reading files that others sent ----------------===//
#include "input/UntrustedInput.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/IR/Block.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
// Bytecode: supervised read
//===----------------------------------------------------------------------===//

namespace {
/// How the child process reports a read that ended within the limits.
enum ChildStatus : int {
  ReadEnded = 0,
  TooDeep = 3,
};
} // namespace

/// Region nesting of `op`, iteratively: the IR is untrusted and may be far
/// deeper than any stack.
static unsigned regionDepth(Block &top) {
  unsigned deepest = 0;
  llvm::SmallVector<std::pair<Operation *, unsigned>> work;
  for (Operation &op : top)
    work.push_back({&op, 0});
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

/// Pages of address space this process maps now, from /proc without
/// allocating; 0 when unknown.
static std::uint64_t mappedBytes() {
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char text[64];
  ssize_t n = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (n <= 0)
    return 0;
  text[n] = 0;
  return std::strtoull(text, nullptr, 10) *
         static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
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
  if (std::uint64_t now = mappedBytes()) {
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

LogicalResult orvane::checkBytecodeReads(llvm::MemoryBufferRef buffer,
                                         MLIRContext &context, Location loc,
                                         const ReadLimits &limits) {
  std::uint64_t size = buffer.getBufferSize();
  std::uint64_t memoryBytes =
      limits.memoryBaseBytes + limits.memoryPerInputByte * size;
  unsigned timeMillis =
      limits.timeBaseMillis +
      static_cast<unsigned>((limits.timePerMiBMillis * size) >> 20);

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
  if (timedOut)
    diag << "reading it takes longer than the limit of " << timeMillis << " ms";
  else if (WIFEXITED(status) && WEXITSTATUS(status) == TooDeep)
    diag << "its regions nest deeper than " << limits.maxNesting << " levels";
  else if (WIFSIGNALED(status))
    diag << "MLIR's bytecode reader ended by signal " << WTERMSIG(status)
         << " (" << strsignal(WTERMSIG(status)) << ") within the limits of "
         << (memoryBytes >> 20) << " MiB and " << timeMillis << " ms";
  else
    diag << "MLIR's bytecode reader ended with status " << WEXITSTATUS(status);
  return diag;
}

//===----------------------------------------------------------------------===//
// Entry point
//===----------------------------------------------------------------------===//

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
