// Builds an assertion through the package found in the build tree and prints
// it.
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "llvm/Support/raw_ostream.h"

// Builds a module that asserts a constant true, verifies it and prints it, with status 1 if the
// assertion is null or verification fails.
int main() {
  mlir::MLIRContext context;
  context.loadDialect<orvane::verif::VerifDialect>();
  mlir::OpBuilder builder(&context);
  mlir::Location loc = builder.getUnknownLoc();

  auto module = mlir::ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module.getBody());
  auto cond = orvane::hw::ConstantOp::create(builder, loc, builder.getI1Type(),
                                             builder.getBoolAttr(true));
  // The null Value leaves out the optional enable operand.
  auto assertOp =
      orvane::verif::AssertOp::create(builder, loc, cond, mlir::Value(),
                                      builder.getStringAttr("from-consumer"));
  if (!assertOp || mlir::failed(mlir::verify(module)))
    return 1;
  module.print(llvm::outs());
  llvm::outs() << "\n";
  // ModuleOp is a plain handle that owns nothing, so the module is erased by hand.
  module->erase();
  return 0;
}
