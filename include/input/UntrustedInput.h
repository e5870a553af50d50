//===- UntrustedInput.h - Reading files that others sent --------*- C++ -*-===//
//
// MLIR's parsers trust their input: text nested a few thousand levels deep
// overflows the recursive parser's stack, and damaged bytecode can make the
// bytecode reader crash, allocate gigabytes or run for minutes. A host that
// reads files from outside (a CI service, a shared regression farm) reads
// them through this header instead, and gets either the module or one
// diagnostic, within bounded stack, memory and time.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_INPUT_UNTRUSTEDINPUT_H
#define ORVANE_INPUT_UNTRUSTEDINPUT_H

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

/// The bounds of one read. The defaults are those of the project's tools.
struct ReadLimits {
  /// Deepest nesting of brackets (regions, dictionaries, arrays, types,
  /// parentheses) accepted in text, and of regions accepted in bytecode.
  unsigned maxNesting = 4096;
  /// Stack reserved for the thread that parses text. Pages are committed
  /// only as the parser uses them.
  std::size_t stackBytes = std::size_t(1) << 30;
  /// Address space a bytecode read may add: a base plus a multiple of the
  /// file's size.
  std::uint64_t memoryBaseBytes = std::uint64_t(256) << 20;
  std::uint64_t memoryPerInputByte = 64;
  /// Wall time a bytecode read may take: a base plus an amount per MiB.
  unsigned timeBaseMillis = 2000;
  unsigned timePerMiBMillis = 1000;
  /// Largest input file accepted, and the most read from standard input.
  std::uint64_t maxInputBytes = std::uint64_t(1) << 30;
};

/// Opens the input file `path` ("-": standard input) for one of the tools,
/// like mlir::openInputFile, but bounded: a named file must be a regular file
/// of at most `limits.maxInputBytes` (a device such as /dev/zero, a FIFO or a
/// directory is refused before it is opened), and standard input, of any
/// kind, is read up to that limit. Otherwise returns null and says why in
/// `reason` ("not a regular file", the system's error...).
std::unique_ptr<llvm::MemoryBuffer>
openUntrustedInput(llvm::StringRef path, std::string *reason,
                   const ReadLimits &limits = {});

/// The same bounds for a reader that opens `path` itself (MLIR's translation
/// driver): refuses what openUntrustedInput refuses, and for "-" reads
/// standard input up to the limit into an anonymous regular file that then
/// stands in for it. A `path` that does not exist is left to the reader.
llvm::LogicalResult prepareUntrustedInput(llvm::StringRef path,
                                          std::string *reason,
                                          const ReadLimits &limits = {});

/// The input file of a tool whose options llvm::cl parses and whose one
/// positional argument is that file: the first argument that is neither an
/// option nor the separate value of one (a registered option that requires a
/// value, or one named in `valueOptions`, for options registered later).
/// "-" when there is none.
llvm::StringRef findInputArgument(int argc, char **argv,
                                  llvm::ArrayRef<llvm::StringRef> valueOptions);

/// Reads the main file of `sourceMgr`, text or bytecode, into a verified
/// module. Returns null after emitting one diagnostic through `context` when
/// the file nests too deeply, when its bytecode cannot be read within the
/// limits (the reader crashed, aborted, ran out of memory or time), or when
/// MLIR refuses it. Inside runSupervisedTool bytecode is read once, as a
/// SupervisedRead; elsewhere checkBytecodeReads reads it in a child first.
mlir::OwningOpRef<mlir::ModuleOp>
readUntrustedFile(llvm::SourceMgr &sourceMgr, mlir::MLIRContext &context,
                  const ReadLimits &limits = {});

/// Checks that the text of `buffer` nests at most `limits.maxNesting` deep,
/// emitting an error at the position where the limit is passed. Lines that
/// start with `splitMarker` (when not empty) begin a new part whose depth
/// counts from zero, as `--split-input-file` reads them.
llvm::LogicalResult checkTextNesting(const llvm::SourceMgr &sourceMgr,
                                     unsigned bufferId,
                                     mlir::MLIRContext &context,
                                     const ReadLimits &limits = {},
                                     llvm::StringRef splitMarker = {});

/// Reads the bytecode of `buffer` in a child process under the memory and
/// time limits scaled to its size. Succeeds when the read ended normally
/// (with IR or with MLIR's own diagnostic) and nests at most
/// `limits.maxNesting` regions deep; reading the same bytes again in this
/// process then behaves the same. Otherwise emits one error at `loc`.
llvm::LogicalResult checkBytecodeReads(llvm::MemoryBufferRef buffer,
                                       mlir::MLIRContext &context,
                                       mlir::Location loc,
                                       const ReadLimits &limits = {});

/// Runs `tool`, the whole work of a command-line tool, in a child process on
/// a large stack, and returns the status to exit with; call it before any
/// thread or MLIR context exists. The calling process only watches. While the
/// child reads bytecode (a SupervisedRead, as readUntrustedFile makes), the
/// read is bounded in memory and time, and a read that crashes, aborts or
/// runs out of memory or time ends in one diagnostic and `refusedStatus`.
/// Otherwise the child's exit status is returned, and its death by a signal
/// becomes this process's. Termination signals sent to this process are
/// passed on to the child.
int runSupervisedTool(llvm::function_ref<int()> tool, int refusedStatus = 1);

/// Brackets a read of untrusted bytecode inside runSupervisedTool. From
/// construction to end(), the process runs under the memory and time limits
/// scaled to `buffer`'s size, dies quietly on a crash (removing the files
/// that LLVM's signal handlers would remove), and holds back what it writes
/// to standard error; the supervisor turns a death in that span into the
/// refusal. end() lifts the limits and writes what was held back. The read
/// must not start threads: run it with the context's multithreading off.
/// Outside runSupervisedTool it does nothing.
class SupervisedRead {
public:
  explicit SupervisedRead(llvm::MemoryBufferRef buffer,
                          const ReadLimits &limits = {});
  ~SupervisedRead();
  SupervisedRead(const SupervisedRead &) = delete;
  SupervisedRead &operator=(const SupervisedRead &) = delete;

  void end();

  /// Whether this process is the child of runSupervisedTool.
  static bool isSupervised();

private:
  struct State;
  std::unique_ptr<State> state;
};

/// Emits "bytecode input refused: its regions nest deeper than ..." at `loc`
/// and fails when the regions of `op` (its own counting as the first level)
/// nest deeper than `limits.maxNesting`. Iterative: `op` may be far deeper
/// than any stack.
llvm::LogicalResult checkRegionDepth(mlir::Operation *op, mlir::Location loc,
                                     const ReadLimits &limits = {});

/// Runs `fn` to completion on a new thread with `stackBytes` of stack, for
/// the recursive parts of MLIR (parser, verifier, printer, passes) on deeply
/// nested IR. When an address-space limit leaves no room for that much, the
/// thread gets the largest of a quarter, a sixteenth... down to 16 MiB that
/// fits, and without even that `fn` runs on the calling thread.
void runOnLargeStack(llvm::function_ref<void()> fn,
                     std::size_t stackBytes = ReadLimits().stackBytes);

} // namespace orvane

#endif // ORVANE_INPUT_UNTRUSTEDINPUT_H
