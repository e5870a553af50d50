//===- orvane-opt.cpp - The verif dialect's optimizer driver --------------===//
#include "hw/HWDialect.h"
#include "input/UntrustedInput.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "tosmt/ToSMT.h"
#include "verif/VerifDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/Extensions/InlinerExtension.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Support/FileUtilities.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/Config/llvm-config.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/InitLLVM.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/ToolOutputFile.h"
#include "llvm/Support/raw_ostream.h"

/// Refuses input that would crash, exhaust or hang MLIR's readers before
/// MlirOptMain reads it, with one diagnostic. Bytecode is read once under
/// supervision here; MlirOptMain then reads the same bytes again.
static mlir::LogicalResult vetInput(const llvm::MemoryBuffer &input,
                                    const mlir::DialectRegistry &registry,
                                    const mlir::MlirOptMainConfig &config) {
  mlir::MLIRContext context(registry, mlir::MLIRContext::Threading::DISABLED);
  context.allowUnregisteredDialects(config.shouldAllowUnregisteredDialects());
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(
      llvm::MemoryBuffer::getMemBuffer(input.getMemBufferRef(),
                                       /*RequiresNullTerminator=*/false),
      llvm::SMLoc());
  mlir::SourceMgrDiagnosticHandler handler(sourceMgr, &context);
  if (!mlir::isBytecode(input.getMemBufferRef()))
    return orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                    context, {}, config.inputSplitMarker());
  return orvane::checkBytecodeReads(
      input.getMemBufferRef(), context,
      mlir::FileLineColLoc::get(&context, input.getBufferIdentifier(), 0, 0));
}

int main(int argc, char **argv) {
  llvm::InitLLVM initLLVM(argc, argv);
  mlir::registerTransformsPasses();
  orvane::tosmt::registerToSMTPasses();
  llvm::cl::SetVersionPrinter([](llvm::raw_ostream &os) {
    os << "Orvane Verif " ORVANE_VERSION " (orvane-opt, on MLIR "
       << LLVM_VERSION_STRING << ")\n";
  });

  mlir::DialectRegistry registry;
  registry.insert<mlir::arith::ArithDialect, mlir::func::FuncDialect,
                  orvane::verif::VerifDialect, orvane::hw::HWDialect,
                  orvane::seq::SeqDialect, orvane::ltl::LTLDialect>();
  mlir::func::registerInlinerExtension(registry);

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

  // Parsing, verification, the passes and printing all recurse per level of
  // nesting; the vetted depth fits this stack with room to spare.
  mlir::LogicalResult result = mlir::failure();
  orvane::runOnLargeStack([&] {
    if (mlir::failed(vetInput(*input, registry, config)))
      return;
    result =
        mlir::MlirOptMain(output->os(), std::move(input), registry, config);
  });
  if (mlir::failed(result))
    return EXIT_FAILURE;
  output->keep();
  return EXIT_SUCCESS;
}
