//===- BTOR2Fuzzer.cpp - Fuzzes the BTOR2 reader and writer ---------------===//
//
// Any text either is refused with a diagnostic or imports into a design
// that verifies; that design must export, and importing the export must give
// the same design, printed the same.
//
//===----------------------------------------------------------------------===//
#include "FuzzSupport.h"

#include "btor2/BTOR2.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Verifier.h"

#include <cstdint>
#include <string>

using namespace mlir;
using namespace orvane;
using namespace orvane::fuzz;

namespace {

std::string print(ModuleOp module) {
  std::string text;
  llvm::raw_string_ostream os(text);
  module->print(os, OpPrintingFlags().printNameLocAsPrefix());
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzContext fuzz;
  llvm::StringRef input(reinterpret_cast<const char *>(data), size);
  btor2::ImportOptions options;
  options.name = "m";
  OwningOpRef<ModuleOp> module =
      btor2::importBTOR2(input, "input.btor2", &fuzz.context, options);
  if (!module)
    return 0;
  std::string first = print(*module);
  if (failed(verify(*module)))
    fail("an imported design does not verify", input, first);
  std::string exported;
  llvm::raw_string_ostream os(exported);
  if (failed(btor2::exportBTOR2(*module, os)))
    fail("an imported design does not export", input, first);
  OwningOpRef<ModuleOp> again =
      btor2::importBTOR2(exported, "exported.btor2", &fuzz.context, options);
  if (!again)
    fail("an exported design does not import", first, exported);
  std::string second = print(*again);
  if (first != second)
    fail("import, export and import give another design", first, second);
  return 0;
}
