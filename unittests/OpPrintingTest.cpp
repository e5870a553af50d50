//===- OpPrintingTest.cpp - Printing makes no attribute dictionaries ------===//
//
// The generated printers are rewritten at build time to print the attribute
// dictionary without building one of all attributes (PatchGeneratedOps.cmake).
// Dictionaries are uniqued in the context and kept for its lifetime, so a
// printer that builds one per operation leaves the context larger after
// each print of new operations; the rewritten printers leave it as it was.
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ORVANE_ASAN)
// The sanitizer's allocator keeps its own statistics (GCC ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace mlir;
using namespace orvane;

namespace {

constexpr int kStatements = 4000;

size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(ORVANE_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

/// A function of `kStatements` labelled assertions, the labels starting with
/// `prefix` so that each module's inherent attributes are new to the context.
OwningOpRef<ModuleOp> buildModule(MLIRContext &context, StringRef prefix) {
  OpBuilder builder(&context);
  Location loc = builder.getUnknownLoc();
  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module->getBody());
  auto func = func::FuncOp::create(
      builder, loc, "f", builder.getFunctionType({builder.getI1Type()}, {}));
  Block *entry = func.addEntryBlock();
  builder.setInsertionPointToStart(entry);
  for (int i = 0; i != kStatements; ++i) {
    auto assertion =
        verif::AssertOp::create(builder, loc, entry->getArgument(0), Value(),
                                builder.getStringAttr(prefix + Twine(i)));
    // A discardable attribute, printed in the dictionary.
    if (i % 2)
      assertion->setDiscardableAttr("seen", builder.getUnitAttr());
  }
  func::ReturnOp::create(builder, loc);
  return module;
}

TEST(OpPrintingTest, PrintingLeavesNoDictionariesBehind) {
  MLIRContext context;
  context.loadDialect<verif::VerifDialect, func::FuncDialect>();
  // The first print fills the caches that every print shares.
  OwningOpRef<ModuleOp> first = buildModule(context, "a");
  first->print(llvm::nulls());
  OwningOpRef<ModuleOp> second = buildModule(context, "b");

  size_t before = allocatedBytes();
  std::string text;
  {
    llvm::raw_string_ostream os(text);
    second->print(os);
  }
  size_t after = allocatedBytes();
  size_t left =
      after > before + text.capacity() ? after - before - text.capacity() : 0;
  // A dictionary per statement keeps about a hundred bytes of the context's
  // storage; a few bytes per statement are allocator noise.
  EXPECT_LT(left, size_t(kStatements) * 8)
      << "printing left " << left << " bytes for " << kStatements
      << " statements";
  EXPECT_NE(text.find("verif.assert %arg0 label \"b1\" {seen} : i1"),
            std::string::npos);
}

} // namespace
