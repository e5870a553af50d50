// Parses a module with acme and cf operations, checks the acme operation
// against its ODS constraints, and rewrites verif.assert into cf.assert.
#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqDialect.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/ControlFlow/IR/ControlFlowOps.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"
#include "llvm/Support/raw_ostream.h"

#include "AcmeDialect.h.inc"
#define GET_OP_CLASSES
#include "AcmeOps.h.inc"

#include "AcmeDialect.cpp.inc"
#define GET_OP_CLASSES
#include "AcmeOps.cpp.inc"

// Registers the generated acme operations, then parses a fixed module, applies the generated
// rewrite patterns greedily and prints the result. A failed parse or rewrite gives status 1.
void acme::AcmeDialect::initialize() {
  addOperations<
#define GET_OP_LIST
#include "AcmeOps.cpp.inc"
      >();
}

namespace {
#include "AcmeRewrites.inc"
} // namespace

// The two assertions differ in their enable, and their labels tell which is meant to become
// cf.assert.
static const char *const kInput = R"mlir(
func.func @f(%p: !ltl.property, %c: !seq.clock, %m: !hw.string, %b: i1) {
  acme.check %p, %c, %m
  verif.assert %b label "to cf" : i1
  verif.assert %b if %b label "kept" : i1
  return
}
)mlir";

int main() {
  mlir::MLIRContext context;
  // No cf operation appears in the input, but its dialect must be loaded before a pattern creates
  // one.
  context.loadDialect<acme::AcmeDialect, orvane::verif::VerifDialect,
                      mlir::cf::ControlFlowDialect, mlir::func::FuncDialect>();
  // Parsing also verifies the module, and gives null on failure.
  mlir::OwningOpRef<mlir::ModuleOp> module =
      mlir::parseSourceString<mlir::ModuleOp>(kInput, &context);
  if (!module)
    return 1;
  mlir::RewritePatternSet patterns(&context);
  populateWithGenerated(patterns);
  if (mlir::failed(mlir::applyPatternsGreedily(*module, std::move(patterns))))
    return 1;
  module->print(llvm::outs());
  return 0;
}
