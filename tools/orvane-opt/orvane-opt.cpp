//===- orvane-opt.cpp - The verif dialect's optimizer driver --------------===//
#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/Support/CrashRecoveryContext.h"
#include "llvm/Support/Process.h"
#include "llvm/Support/raw_ostream.h"

int main(int argc, char **argv) {
  mlir::registerTransformsPasses();

  mlir::DialectRegistry registry;
  registry.insert<mlir::func::FuncDialect, orvane::verif::VerifDialect,
                  orvane::hw::HWDialect, orvane::seq::SeqDialect,
                  orvane::ltl::LTLDialect>();

  auto [inputFilename, outputFilename] = mlir::registerAndParseCLIOptions(
      argc, argv, "Orvane verif dialect driver\n", registry);

  // MLIR 22's bytecode reader trusts sizes and offsets in its input, so a
  // damaged file can crash it before any dialect hook runs. Catch such a
  // crash and end with a diagnostic and a failing exit code instead; the
  // stack is still printed for reports.
  llvm::CrashRecoveryContext::Enable();
  llvm::CrashRecoveryContext recovery;
  recovery.DumpStackAndCleanupOnFailure = true;
  mlir::LogicalResult result = mlir::failure();
  if (recovery.RunSafely([&] {
        result = mlir::MlirOptMain(argc, argv, inputFilename, outputFilename,
                                   registry);
      }))
    return mlir::asMainReturnCode(result);

  llvm::errs() << inputFilename
               << ": error: the input crashed MLIR while it was being "
                  "processed (a damaged bytecode file can do this)\n";
  llvm::errs().flush();
  // The crashed frames left the process in an unknown state: skip cleanup.
  llvm::sys::Process::Exit(EXIT_FAILURE, /*NoCleanup=*/true);
}
