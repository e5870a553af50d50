//===- TextFuzzer.cpp - Fuzzes the textual forms and their round trips ----===//
//
// An input that parses and verifies must print in a form that reads back to
// the same IR: the custom form prints the same after a reparse, and the
// generic form and a bytecode round trip both give the same generic print.
// Text passes the tools' nesting scan first and is read on a large stack,
// as the tools read it.
//
//===----------------------------------------------------------------------===//
#include "FuzzSupport.h"

#include "input/UntrustedInput.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

#include <cstdint>
#include <string>

using namespace mlir;
using namespace orvane::fuzz;

namespace {

std::string print(Operation *op, bool generic) {
  std::string text;
  llvm::raw_string_ostream os(text);
  OpPrintingFlags flags;
  if (generic)
    flags.printGenericOpForm();
  op->print(os, flags);
  return text;
}

/// Parses text that this library printed; it must read back and verify.
OwningOpRef<ModuleOp> reparse(MLIRContext &context, StringRef text,
                              StringRef form) {
  OwningOpRef<ModuleOp> module =
      parseSourceString<ModuleOp>(text, ParserConfig(&context));
  if (!module)
    fail((Twine("the ") + form + " print does not parse back").str(), text);
  return module;
}

} // namespace

static void checkRoundTrips(const uint8_t *data, size_t size) {
  FuzzContext fuzz;
  MLIRContext &context = fuzz.context;
  // The parser reads a null-terminated buffer, as a file would give it.
  std::string input(reinterpret_cast<const char *>(data), size);
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(llvm::MemoryBuffer::getMemBuffer(input, "input"),
                               llvm::SMLoc());
  if (failed(orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                      context)))
    return;
  OwningOpRef<ModuleOp> module =
      parseSourceString<ModuleOp>(input, ParserConfig(&context));
  if (!module)
    return;

  // Custom form: print, reparse, print again.
  std::string custom = print(*module, /*generic=*/false);
  OwningOpRef<ModuleOp> fromCustom = reparse(context, custom, "custom");
  std::string customAgain = print(*fromCustom, /*generic=*/false);
  if (custom != customAgain)
    fail("the custom print changes after a reparse", custom, customAgain);

  // Generic form: the same IR, and the same custom print once read back.
  std::string generic = print(*module, /*generic=*/true);
  OwningOpRef<ModuleOp> fromGeneric = reparse(context, generic, "generic");
  std::string genericAgain = print(*fromGeneric, /*generic=*/true);
  if (generic != genericAgain)
    fail("the generic print changes after a reparse", generic, genericAgain);
  std::string customFromGeneric = print(*fromGeneric, /*generic=*/false);
  if (custom != customFromGeneric)
    fail("the custom print differs after a generic round trip", custom,
         customFromGeneric);

  // Bytecode: written, read back and verified, the same generic print.
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  if (failed(writeBytecodeToFile(*module, os)))
    fail("verified IR does not write as bytecode", generic);
  Block block;
  auto buffer =
      llvm::MemoryBuffer::getMemBuffer(bytes, "bytecode",
                                       /*RequiresNullTerminator=*/false);
  if (failed(readBytecodeFile(buffer->getMemBufferRef(), &block,
                              ParserConfig(&context))))
    fail("written bytecode does not read back", generic);
  if (!llvm::hasSingleElement(block))
    fail("bytecode read back holds other than one operation", generic);
  // Detached, it prints as a top-level operation like the original.
  OwningOpRef<Operation *> fromBytecodeOp(&block.front());
  fromBytecodeOp.get()->remove();
  if (failed(verify(*fromBytecodeOp)))
    fail("IR read back from bytecode does not verify", generic);
  std::string fromBytecode = print(*fromBytecodeOp, /*generic=*/true);
  if (generic != fromBytecode)
    fail("the generic print differs after a bytecode round trip", generic,
         fromBytecode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  orvane::runOnLargeStack([&] { checkRoundTrips(data, size); });
  return 0;
}
