//===- UntrustedInputTest.cpp - readUntrustedFile -------------------------===//
#include "input/UntrustedInput.h"
#include "export/ExportVerilog.h"
#include "verif/VerifDialect.h"

#include "TestDiagnostics.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace mlir;

namespace {

// Checks that reading input under limits on nesting, size, memory and time gives either a usable
// result or a refusal with a known message. The fixture tests pass bytes through read() and look
// at what the shared capture collected. The file tests make real files and pipes and compare the
// reason string that comes back. The supervised tests run a whole tool function through
// runSupervisedTool and compare its status and standard error, so the capture of standard error
// has to start before that call. The helpers that produce bytecode return "" on failure, which
// each caller asserts against before using the bytes.
struct UntrustedInputTest : ::testing::Test {
  UntrustedInputTest() {
    DialectRegistry registry;
    registry.insert<func::FuncDialect, orvane::verif::VerifDialect>();
    context.appendDialectRegistry(registry);
  }

  /// Reads `bytes` as the file "input" with `limits`; the diagnostics land
  /// in `capture`.
  OwningOpRef<ModuleOp> read(StringRef bytes,
                             const orvane::ReadLimits &limits = {}) {
    llvm::SourceMgr sourceMgr;
    // The copy lets the source manager own a null-terminated buffer, which MLIR's text parser
    // needs and a StringRef does not promise.
    sourceMgr.AddNewSourceBuffer(
        llvm::MemoryBuffer::getMemBufferCopy(bytes, "input"), llvm::SMLoc());
    return orvane::readUntrustedFile(sourceMgr, context, limits);
  }

  MLIRContext context;
  // Declared after the context because it registers a handler there: it is constructed second and
  // destroyed first, while the context still exists.
  orvane::test::DiagnosticCapture capture{&context};
};

// Text of `depth` contracts, each inside the one before. A depth of 2 gives two opening lines and
// then two closing braces; 0 gives empty text.
std::string nested(unsigned depth) {
  std::string text;
  for (unsigned i = 0; i < depth; ++i)
    text += "verif.contract {\n";
  for (unsigned i = 0; i < depth; ++i)
    text += "}\n";
  return text;
}

TEST_F(UntrustedInputTest, TextWithinTheLimitsReads) {
  orvane::ReadLimits limits;
  limits.maxNesting = 8;
  // Seven contracts in the module that the reader adds.
  OwningOpRef<ModuleOp> module = read(nested(7), limits);
  ASSERT_TRUE(module);
  EXPECT_TRUE(capture.messages.empty());
}

// Eight contracts plus the module around them make nine levels, one more than the limit of 8.
// Together with the test above this fixes the boundary: eight levels read, nine do not. The count
// of one message also shows that no parser errors follow the refusal.
TEST_F(UntrustedInputTest, DeepTextGetsOneDiagnosticAtTheLimit) {
  orvane::ReadLimits limits;
  limits.maxNesting = 8;
  EXPECT_FALSE(read(nested(8), limits));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.first(), "input nests deeper than 8 levels");
}

TEST_F(UntrustedInputTest, MLIRsOwnErrorsComeThrough) {
  // The brace is left open, so this is a syntax error well inside the default limits. The wording
  // belongs to MLIR, so the test asks just for some message.
  EXPECT_FALSE(read("verif.contract {"));
  EXPECT_FALSE(capture.messages.empty());
}

/// The bytecode of a module with three contracts nested in each other.
std::string nestedBytecode() {
  // A context separate from the fixture's, so that building the input adds nothing to the captured
  // messages. The returned bytes do not depend on it.
  MLIRContext context;
  context.loadDialect<orvane::verif::VerifDialect>();
  OwningOpRef<ModuleOp> source =
      parseSourceString<ModuleOp>(nested(3), ParserConfig(&context));
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  if (!source || failed(writeBytecodeToFile(*source, os)))
    return "";
  return bytes;
}

TEST_F(UntrustedInputTest, BytecodeReadsInTheChildThenHere) {
  std::string bytes = nestedBytecode();
  ASSERT_FALSE(bytes.empty());

  OwningOpRef<ModuleOp> module = read(bytes);
  ASSERT_TRUE(module);
  EXPECT_TRUE(capture.messages.empty());

  // Too deep for smaller limits: the child measures the regions.
  orvane::ReadLimits limits;
  // The bytecode holds three contracts inside a module, four levels in all, so 3 is the largest
  // limit that still refuses it.
  limits.maxNesting = 3;
  EXPECT_FALSE(read(bytes, limits));
  EXPECT_EQ(capture.last(),
            "bytecode input refused: its regions nest deeper than 3 levels");

  // A truncated file is MLIR's ordinary refusal, read again here.
  capture.messages.clear();
  // Cutting the tail keeps the header at the front, so the bytes are still recognized as bytecode
  // and fail later, in the reader.
  EXPECT_FALSE(read(StringRef(bytes).drop_back(bytes.size() / 2)));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.first().find("bytecode input refused"), std::string::npos);
}

TEST_F(UntrustedInputTest, BytecodeBeyondTheMemoryLimitIsRefused) {
  auto file = llvm::MemoryBuffer::getFile(ORVANE_REPRODUCERS
                                          "/bc-639-bytes-12GB.mlirbc");
  ASSERT_TRUE(bool(file));
  orvane::ReadLimits limits;
  // 64 << 20 is 67108864 bytes, which the expected message shows as 64 MiB.
  limits.memoryBaseBytes = 64 << 20;
  EXPECT_FALSE(read((*file)->getBuffer(), limits));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_NE(capture.first().find("within the limits of 64 MiB"),
            std::string::npos)
      << capture.first();
}

//===----------------------------------------------------------------------===//
// Input files
//===----------------------------------------------------------------------===//

/// A directory of its own for the files of one test.
struct ScratchDir {
  ScratchDir() {
    // The call returns an error code that converts to true on failure, hence EXPECT_FALSE. The
    // name gets a unique suffix, so test runs side by side do not share a directory.
    EXPECT_FALSE(llvm::sys::fs::createUniqueDirectory("untrusted", path));
  }
  // Removes the directory with everything in it, so a test need not delete its files, but the
  // object must outlive their use.
  ~ScratchDir() { llvm::sys::fs::remove_directories(path); }
  std::string operator/(llvm::StringRef name) const {
    // Appends to a copy, leaving `path` as the directory itself for the next call.
    llvm::SmallString<128> file(path);
    llvm::sys::path::append(file, name);
    return std::string(file);
  }
  llvm::SmallString<128> path;
};

// The result tells whether the file could be opened: the stream's constructor is what sets `ec`.
bool writeFile(const std::string &path, llvm::StringRef bytes) {
  std::error_code ec;
  llvm::raw_fd_ostream os(path, ec);
  os << bytes;
  return !ec;
}

TEST(UntrustedInputFiles, NamedInputMustBeARegularFileWithinTheLimit) {
  ScratchDir dir;
  orvane::ReadLimits limits;
  // The limit is inclusive: 1 << 20 is 1048576 bytes, so "limit" with exactly that many is read,
  // while "large" with 1048577 is refused.
  limits.maxInputBytes = 1 << 20;
  ASSERT_TRUE(writeFile(dir / "small", "abc"));
  ASSERT_TRUE(writeFile(dir / "limit", std::string(1 << 20, 'x')));
  ASSERT_TRUE(writeFile(dir / "large", std::string((1 << 20) + 1, 'x')));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason; // "" when the file is read
  } cases[] = {
      {dir / "small", ""},
      {dir / "limit", ""},
      {dir / "large", "larger than the input limit of 1 MiB"},
      // Refused without opening it, which would wait for a writer.
      {dir / "fifo", "not a regular file"},
      {std::string(dir.path), "not a regular file"},
      {dir / "absent", "No such file or directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    std::string reason;
    std::unique_ptr<llvm::MemoryBuffer> buffer =
        orvane::openUntrustedInput(c.path, &reason, limits);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(bool(buffer), c.reason.empty());
    if (buffer) {
      // The buffer carries the path as its name, which is what locations in later diagnostics
      // print.
      EXPECT_EQ(buffer->getBufferIdentifier(), c.path);
    }
    // A reader that opens the file itself is told the same, except for a
    // file that does not exist, which it reports itself.
    bool absent = c.reason == "No such file or directory";
    // `reason` still holds the text from the call above. For the absent file the check below
    // therefore also requires that prepareUntrustedInput clears an old reason when it succeeds.
    EXPECT_EQ(succeeded(orvane::prepareUntrustedInput(c.path, &reason, limits)),
              c.reason.empty() || absent);
    EXPECT_EQ(reason, absent ? "" : c.reason);
  }
  // An endless character device: it has no end to reach, so it must be turned down by its kind.
  // Skipped on systems without it.
  if (llvm::sys::fs::exists("/dev/zero")) {
    std::string reason;
    EXPECT_FALSE(orvane::openUntrustedInput("/dev/zero", &reason));
    EXPECT_EQ(reason, "not a regular file");
  }
}

/// Runs `fn` with standard input reading `bytes` from a pipe.
template <typename Fn> void withStandardInput(std::string bytes, Fn fn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
  // Leaves standard input as the one read end in this process. Otherwise replacing it after `fn`
  // would not break the pipe, and a blocked writer would hang the join.
  close(fds[0]);
  // The reader may stop before the end: the writer then gets EPIPE.
  void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
  // Writes from a second thread because a pipe holds far less than the megabytes some tests send:
  // writing them all before `fn` would block with nobody reading. `out` is a copy of the write
  // end, which the thread closes itself.
  std::thread writer([&, out = fds[1]] {
    for (size_t done = 0; done < bytes.size();) {
      // A write may take just part of the data, so the loop goes on from `done`. An error, such as
      // EPIPE once the reader is gone, ends it.
      ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        break;
      done += n;
    }
    // Gives the reader its end of file; without this a read of the whole input would wait forever.
    close(out);
  });
  // An ASSERT that fails inside `fn` returns from `fn` alone, so the steps below still restore
  // standard input and join the thread.
  fn();
  // Unblocks a writer that the reader left.
  dup2(saved, STDIN_FILENO);
  close(saved);
  // Has to follow the restoring of standard input, which closes the read end that a stuck writer
  // waits on.
  writer.join();
  // Restored after the join, because until then a write to the broken pipe could still raise
  // SIGPIPE and end the process.
  signal(SIGPIPE, oldPipe);
}

TEST(UntrustedInputFiles, StandardInputIsReadUpToTheLimit) {
  orvane::ReadLimits limits;
  limits.maxInputBytes = 1 << 20;
  for (size_t size :
       {size_t(0), size_t(1) << 20, (size_t(1) << 20) + 1, size_t(4) << 20}) {
    SCOPED_TRACE(size);
    // True for 0 and 1048576 bytes, false for 1048577 and 4194304. The largest size goes far past
    // the limit, so the writer can still have data left when the reader stops.
    bool fits = size <= limits.maxInputBytes;
    withStandardInput(std::string(size, 'y'), [&] {
      std::string reason;
      std::unique_ptr<llvm::MemoryBuffer> buffer =
          orvane::openUntrustedInput("-", &reason, limits);
      ASSERT_EQ(bool(buffer), fits);
      if (buffer) {
        EXPECT_EQ(buffer->getBufferSize(), size);
        EXPECT_EQ(buffer->getBufferIdentifier(), "<stdin>");
      } else {
        EXPECT_EQ(reason,
                  "standard input is larger than the input limit of 1 MiB");
      }
    });
  }

  // For a reader that reads standard input itself, a regular file with the
  // same bytes takes its place.
  withStandardInput("module {}\n", [&] {
    std::string reason;
    ASSERT_TRUE(succeeded(orvane::prepareUntrustedInput("-", &reason, limits)))
        << reason;
    struct stat file;
    // Looks at descriptor 0 itself, since a reader that opens standard input on its own gets
    // whatever that descriptor refers to.
    ASSERT_EQ(fstat(STDIN_FILENO, &file), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    auto buffer = llvm::MemoryBuffer::getSTDIN();
    ASSERT_TRUE(bool(buffer));
    // Having all the bytes here also shows that the replacement file is positioned at its start.
    EXPECT_EQ((*buffer)->getBuffer(), "module {}\n");
  });
}

// A global, so its constructor registers it with the command-line library before any test runs. It
// gives the cases below a registered option whose value may be a separate argument.
llvm::cl::opt<std::string>
    valueOption("untrusted-input-test-value",
                llvm::cl::desc("An option with a value, for the tests"));

// The result is the first argument that is neither an option nor an option's value, or "-" for
// standard input when none is left. In "-o out.sv in.mlir" the option takes out.sv, while
// "-o=out.sv" already has its value and takes nothing more. In "-o in.mlir" the name is a value,
// so the answer is "-". After "--" even "-in.mlir" counts as input.
TEST(UntrustedInputFiles, FindsTheInputArgument) {
  struct Case {
    std::vector<const char *> args;
    const char *input;
  } cases[] = {
      {{"tool", "--export-verilog", "in.mlir"}, "in.mlir"},
      {{"tool", "-o", "out.sv", "in.mlir"}, "in.mlir"},
      {{"tool", "-o=out.sv", "in.mlir", "-o", "x"}, "in.mlir"},
      {{"tool", "--untrusted-input-test-value", "x", "in.mlir"}, "in.mlir"},
      {{"tool", "--untrusted-input-test-value=x", "in.mlir"}, "in.mlir"},
      {{"tool", "--", "-in.mlir"}, "-in.mlir"},
      {{"tool", "-"}, "-"},
      {{"tool", "--export-verilog"}, "-"},
      {{"tool", "-o", "in.mlir"}, "-"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(orvane::findInputArgument(static_cast<int>(c.args.size()),
                                        const_cast<char **>(c.args.data()),
                                        {"o"}),
              c.input);
  }
}

//===----------------------------------------------------------------------===//
// Supervised tools
//===----------------------------------------------------------------------===//

/// Reads `bytes` as the file "input" in a context of its own, as a tool
/// does; 0 when it gives a module, 5 otherwise.
int readAsTool(llvm::StringRef bytes, const orvane::ReadLimits &limits = {}) {
  DialectRegistry registry;
  orvane::exporter::registerExportDialects(registry);
  MLIRContext context(registry);
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(
      llvm::MemoryBuffer::getMemBufferCopy(bytes, "input"), llvm::SMLoc());
  // Prints to standard error with the buffer's name and position in front, which is where the
  // "input:0:0: error: " in the expected texts comes from.
  SourceMgrDiagnosticHandler handler(sourceMgr, &context);
  // The module is a temporary that is destroyed within this statement, before the context it
  // belongs to.
  return orvane::readUntrustedFile(sourceMgr, context, limits) ? 0 : 5;
}

std::string fileBytes(llvm::StringRef path) {
  auto file = llvm::MemoryBuffer::getFile(path);
  return file ? (*file)->getBuffer().str() : "";
}

// Differs from every status the tools below return themselves, so a refusal by the supervisor
// cannot be mistaken for readAsTool's 5.
constexpr int kRefused = 9;

// What a child wrote to standard error, without the lines of a sanitizer's
// runtime: in a child forked from this test binary, whose earlier tests left
// threads behind, LeakSanitizer notes each thread it cannot stop.
std::string capturedDiagnostics() {
  std::string text = testing::internal::GetCapturedStderr(), kept;
  llvm::SmallVector<llvm::StringRef> lines;
  llvm::StringRef(text).split(lines, '\n');
  // Blank lines go too, and each kept line gets its newline back: "==1==note\nkept\n" becomes
  // "kept\n".
  for (llvm::StringRef line : lines)
    if (!line.empty() && !line.starts_with("=="))
      kept += (line + "\n").str();
  return kept;
}

TEST(SupervisedToolTest, TheToolsStatusAndOutputPassThrough) {
  EXPECT_EQ(orvane::runSupervisedTool([] { return 7; }, kRefused), 7);
  // A status of 0 means that the function saw itself as supervised; the check after it shows that
  // this process does not.
  EXPECT_EQ(orvane::runSupervisedTool(
                [] { return orvane::SupervisedRead::isSupervised() ? 0 : 1; }),
            0);
  EXPECT_FALSE(orvane::SupervisedRead::isSupervised());

  // Good bytecode reads once, in the child; what the read writes to
  // standard error comes out when it ends.
  std::string bytes = nestedBytecode();
  ASSERT_FALSE(bytes.empty());
  testing::internal::CaptureStderr();
  int status = orvane::runSupervisedTool(
      [&] {
        if (readAsTool(bytes) != 0)
          return 1;
        {
          // The inner scope ends the read before the tool returns, which is what lets the held
          // output through.
          orvane::SupervisedRead read(llvm::MemoryBufferRef(bytes, "input"));
          llvm::errs() << "kept\n";
        }
        return 0;
      },
      kRefused);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(capturedDiagnostics(), "kept\n");

  // Deeper than the limit: the child refuses it, as a diagnostic of its own.
  orvane::ReadLimits limits;
  limits.maxNesting = 3;
  testing::internal::CaptureStderr();
  status = orvane::runSupervisedTool([&] { return readAsTool(bytes, limits); },
                                     kRefused);
  // The tool survives this refusal and returns its own 5, unlike a read that dies, which gives
  // kRefused.
  EXPECT_EQ(status, 5);
  EXPECT_EQ(capturedDiagnostics(),
            "input:0:0: error: bytecode input refused: its regions nest deeper "
            "than 3 levels\n");
}

TEST(SupervisedToolTest, AReadThatDiesIsRefusedWithOneDiagnostic) {
  orvane::ReadLimits memory, time;
  memory.memoryBaseBytes = 64 << 20;
  // The expected text for this base names 101 ms, so the limit in force is not the base alone.
  time.timeBaseMillis = 100;
  struct Case {
    std::string bytes;
    orvane::ReadLimits limits;
    const char *reason;
  } cases[] = {
      {fileBytes(ORVANE_REPRODUCERS "/bc-639-bytes-12GB.mlirbc"), memory,
       "MLIR's bytecode reader ended by signal 6 (Aborted) within the limits "
       "of 64 MiB and 2000 ms"},
      {fileBytes(ORVANE_REPRODUCERS "/bc-timeout-readprops.mlirbc"), time,
       "reading it takes longer than the limit of 101 ms"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reason);
    ASSERT_FALSE(c.bytes.empty());
    testing::internal::CaptureStderr();
    int status = orvane::runSupervisedTool(
        [&] { return readAsTool(c.bytes, c.limits); }, kRefused);
    EXPECT_EQ(status, kRefused);
    // Compared as a whole and unfiltered, so any further output from the dying child would fail
    // the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("input:0:0: error: bytecode input refused: ") +
                  c.reason + "\n");
  }

  // What the read wrote before it died is dropped.
  testing::internal::CaptureStderr();
  int status = orvane::runSupervisedTool(
      [] {
        orvane::SupervisedRead read(llvm::MemoryBufferRef("", "input"));
        llvm::errs() << "partial\n";
        std::abort();
        // Not reached, but it gives the lambda its int return type.
        return 0;
      },
      kRefused);
  EXPECT_EQ(status, kRefused);
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(output.find("partial"), std::string::npos) << output;
  EXPECT_NE(output.find("ended by signal 6"), std::string::npos) << output;
}

TEST(SupervisedToolTest, ACrashOutsideAReadIsTheTools) {
  // No read is open here, so the abort is not turned into a refusal: runSupervisedTool ends its
  // own process by the same signal. EXPECT_EXIT runs it in a separate process so that the test
  // program survives.
  EXPECT_EXIT(orvane::runSupervisedTool([] {
                std::abort();
                return 0;
              }),
              testing::KilledBySignal(SIGABRT), "");
  // std::exit turns the returned status into an exit code that EXPECT_EXIT can check.
  EXPECT_EXIT(std::exit(orvane::runSupervisedTool([] { return 3; })),
              testing::ExitedWithCode(3), "");
}

} // namespace
