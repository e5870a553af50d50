//===- orvane-opt.cpp - The verif dialect's optimizer driver --------------===//
#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "tosmt/ToSMT.h"
#include "verif/VerifDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Support/FileUtilities.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/Support/CrashRecoveryContext.h"
#include "llvm/Support/InitLLVM.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Process.h"
#include "llvm/Support/ToolOutputFile.h"
#include "llvm/Support/raw_ostream.h"

int main(int argc, char **argv) {
  llvm::InitLLVM initLLVM(argc, argv);
  mlir::registerTransformsPasses();
  orvane::tosmt::registerToSMTPasses();

  mlir::DialectRegistry registry;
  registry.insert<mlir::arith::ArithDialect, mlir::func::FuncDialect,
                  orvane::verif::VerifDialect, orvane::hw::HWDialect,
                  orvane::seq::SeqDialect, orvane::ltl::LTLDialect>();

  auto [inputFilename, outputFilename] = mlir::registerAndParseCLIOptions(
      argc, argv, "Orvane verif dialect driver\n", registry);
  mlir::MlirOptMainConfig config =
      mlir::MlirOptMainConfig::createFromCLOptions();
  if (config.shouldShowDialects() || config.shouldListPasses())
    return mlir::asMainReturnCode(
        mlir::MlirOptMain(argc, argv, inputFilename, outputFilename, registry));

  std::string errorMessage;
  std::unique_ptr<llvm::MemoryBuffer> input =
      mlir::openInputFile(inputFilename, &errorMessage);
  if (!input) {
    llvm::errs() << errorMessage << "\n";
    return EXIT_FAILURE;
  }
  std::unique_ptr<llvm::ToolOutputFile> output =
      mlir::openOutputFile(outputFilename, &errorMessage);
  if (!output) {
    llvm::errs() << errorMessage << "\n";
    return EXIT_FAILURE;
  }

  bool isBytecode = mlir::isBytecode(*input);
  mlir::LogicalResult result = mlir::failure();
  auto process = [&] {
    result =
        mlir::MlirOptMain(output->os(), std::move(input), registry, config);
  };
  if (!isBytecode) {
    process();
  } else {
    // MLIR 22's bytecode reader trusts sizes and offsets in its input, so a
    // damaged file can crash it before any dialect hook runs. Catch such a
    // crash and end with a diagnostic and a failing exit code instead; the
    // stack is still printed for reports. Text input is left alone, so that
    // a crash there stays a crash.
    llvm::CrashRecoveryContext::Enable();
    llvm::CrashRecoveryContext recovery;
    recovery.DumpStackAndCleanupOnFailure = true;
    if (!recovery.RunSafely(process)) {
      llvm::errs() << inputFilename
                   << ": error: the bytecode input crashed MLIR's reader\n";
      llvm::errs().flush();
      // The crashed frames left the process in an unknown state.
      llvm::sys::Process::Exit(EXIT_FAILURE, /*NoCleanup=*/true);
    }
  }
  if (mlir::failed(result))
    return EXIT_FAILURE;
  output->keep();
  return EXIT_SUCCESS;
}
