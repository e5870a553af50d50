//===- BytecodeFuzzer.cpp - Fuzzes the bytecode reader --------------------===//
//
// Arbitrary bytes read as bytecode end in a diagnostic or in IR; IR that
// verifies is printed in both forms, as the driver would. The bytes go
// through the supervised read first, as every tool reads them: a fault of
// MLIR's reader ends that read's child process and the input is refused,
// so only what the tools would go on to read in-process is read here.
//
//===----------------------------------------------------------------------===//
#include "FuzzSupport.h"

#include "input/UntrustedInput.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/IR/Block.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBuffer.h"

#include <cstdint>

using namespace mlir;
using namespace orvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzContext fuzz;
  llvm::MemoryBufferRef buffer(
      StringRef(reinterpret_cast<const char *>(data), size), "input");
  // A shorter deadline than the tools' keeps the session fuzzing: inputs
  // are small, and a read that takes long is refused either way.
  orvane::ReadLimits limits;
  limits.timeBaseMillis = 500;
  if (failed(orvane::checkBytecodeReads(
          buffer, fuzz.context, UnknownLoc::get(&fuzz.context), limits)))
    return 0;
  Block block;
  if (failed(readBytecodeFile(buffer, &block, ParserConfig(&fuzz.context))))
    return 0;
  for (Operation &op : block) {
    if (failed(verify(&op)))
      continue;
    llvm::raw_null_ostream os;
    op.print(os);
    op.print(os, OpPrintingFlags().printGenericOpForm());
  }
  return 0;
}
