//===- orvane-opt.cpp - The verif dialect's optimizer driver --------------===//
#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"

int main(int argc, char **argv) {
  mlir::registerTransformsPasses();

  mlir::DialectRegistry registry;
  registry.insert<mlir::func::FuncDialect, orvane::verif::VerifDialect,
                  orvane::hw::HWDialect, orvane::seq::SeqDialect,
                  orvane::ltl::LTLDialect>();

  return mlir::asMainReturnCode(
      mlir::MlirOptMain(argc, argv, "Orvane verif dialect driver\n", registry));
}
