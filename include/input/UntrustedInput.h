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
#include "llvm/Support/MemoryBufferRef.h"
#include "llvm/Support/SourceMgr.h"

#include <cstddef>
#include <cstdint>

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
};

/// Reads the main file of `sourceMgr`, text or bytecode, into a verified
/// module. Returns null after emitting one diagnostic through `context` when
/// the file nests too deeply, when its bytecode cannot be read within the
/// limits (the reader crashed, aborted, ran out of memory or time), or when
/// MLIR refuses it.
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

/// Runs `fn` to completion on a new thread with `stackBytes` of stack, for
/// the recursive parts of MLIR (parser, verifier, printer, passes) on deeply
/// nested IR. When an address-space limit leaves no room for that much, the
/// thread gets the largest of a quarter, a sixteenth... down to 16 MiB that
/// fits, and without even that `fn` runs on the calling thread.
void runOnLargeStack(llvm::function_ref<void()> fn,
                     std::size_t stackBytes = ReadLimits().stackBytes);

} // namespace orvane

#endif // ORVANE_INPUT_UNTRUSTEDINPUT_H
