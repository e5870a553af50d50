//===- orvane-lsp-server.cpp - Language server for the verif dialect ------===//
//
// MLIR's language server with the dialects that orvane-opt understands, so
// that editors show diagnostics, hovers and definitions for `.mlir` files
// that use `verif`.
//
//===----------------------------------------------------------------------===//
#include "hw/HWDialect.h"
#include "input/UntrustedInput.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-lsp-server/MlirLspServerMain.h"

int main(int argc, char **argv) {
  mlir::DialectRegistry registry;
  registry.insert<mlir::func::FuncDialect, orvane::verif::VerifDialect,
                  orvane::hw::HWDialect, orvane::seq::SeqDialect,
                  orvane::ltl::LTLDialect>();
  // MLIR's server parses, verifies and walks every document on the thread
  // that serves requests, with no hook before the parse: a large stack is
  // the protection it leaves room for.
  mlir::LogicalResult result = mlir::failure();
  orvane::runOnLargeStack(
      [&] { result = mlir::MlirLspServerMain(argc, argv, registry); },
      orvane::ReadLimits().stackBytes);
  return mlir::failed(result);
}
