//===- BytecodeFuzzer.cpp - Fuzzes the bytecode reader --------------------===//
//
// Arbitrary bytes read as bytecode end in a diagnostic or in IR; IR that
// verifies is printed in both forms, as the driver would.
//
//===----------------------------------------------------------------------===//
#include "FuzzSupport.h"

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
