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
#include "mlir/Pass/Pass.h"
#include "mlir/Pass/PassManager.h"
#include "mlir/Support/FileUtilities.h"
#include "mlir/Support/TypeID.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/Config/llvm-config.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/InitLLVM.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/ToolOutputFile.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>

namespace {
/// Refuses bytecode whose regions nest deeper than text may, before the
/// passes and the printer recurse into it.
struct RegionDepthCheck
    : public mlir::PassWrapper<RegionDepthCheck, mlir::OperationPass<>> {
  MLIR_DEFINE_EXPLICIT_INTERNAL_INLINE_TYPE_ID(RegionDepthCheck)
  explicit RegionDepthCheck(std::string file) : file(std::move(file)) {}
  llvm::StringRef getArgument() const override {
    return "orvane-bytecode-depth";
  }
  void runOnOperation() override {
    markAllAnalysesPreserved();
    if (mlir::failed(orvane::checkRegionDepth(
            getOperation(),
            mlir::FileLineColLoc::get(&getContext(), file, 0, 0))))
      signalPassFailure();
  }
  std::string file;
};
} // namespace

/// Reads the input as untrusted and runs MlirOptMain on it; the status to
/// exit with. Text nested too deeply is refused before MLIR's parser sees
/// it. Bytecode is read once, by MlirOptMain, as a supervised read that
/// ends when MlirOptMain sets up the pass pipeline after reading and
/// verifying it; it is not split, as a marker in it would be bytes of the
/// encoding.
static int runOpt(llvm::StringRef inputFilename, llvm::StringRef outputFilename,
                  mlir::DialectRegistry &registry,
                  mlir::MlirOptMainConfig config) {
  std::string errorMessage;
  std::unique_ptr<llvm::MemoryBuffer> input =
      orvane::openUntrustedInput(inputFilename, &errorMessage);
  if (!input) {
    llvm::errs() << "cannot open input file '" << inputFilename
                 << "': " << errorMessage << "\n";
    return EXIT_FAILURE;
  }
  std::unique_ptr<llvm::ToolOutputFile> output =
      mlir::openOutputFile(outputFilename, &errorMessage);
  if (!output) {
    llvm::errs() << errorMessage << "\n";
    return EXIT_FAILURE;
  }

  std::optional<orvane::SupervisedRead> read;
  if (mlir::isBytecode(input->getMemBufferRef())) {
    read.emplace(input->getMemBufferRef());
    mlir::MlirOptMainConfig pipeline = config;
    std::string file = input->getBufferIdentifier().str();
    config.splitInputFile("");
    config.setPassPipelineSetupFn(
        [&read, pipeline, file](mlir::PassManager &pm) {
          read->end();
          pm.addPass(std::make_unique<RegionDepthCheck>(file));
          return pipeline.setupPassPipeline(pm);
        });
  } else {
    mlir::MLIRContext context(registry, mlir::MLIRContext::Threading::DISABLED);
    llvm::SourceMgr sourceMgr;
    sourceMgr.AddNewSourceBuffer(
        llvm::MemoryBuffer::getMemBuffer(input->getMemBufferRef(),
                                         /*RequiresNullTerminator=*/false),
        llvm::SMLoc());
    mlir::SourceMgrDiagnosticHandler handler(sourceMgr, &context);
    if (mlir::failed(
            orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                     context, {}, config.inputSplitMarker())))
      return EXIT_FAILURE;
  }
  if (mlir::failed(
          mlir::MlirOptMain(output->os(), std::move(input), registry, config)))
    return EXIT_FAILURE;
  output->keep();
  return EXIT_SUCCESS;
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

  std::pair<std::string, std::string> files = mlir::registerAndParseCLIOptions(
      argc, argv, "Orvane verif dialect driver\n", registry);
  mlir::MlirOptMainConfig config =
      mlir::MlirOptMainConfig::createFromCLOptions();
  if (config.shouldShowDialects() || config.shouldListPasses())
    return mlir::asMainReturnCode(
        mlir::MlirOptMain(argc, argv, files.first, files.second, registry));

  // Parsing, verification, the passes and printing all recurse per level of
  // nesting; the vetted depth fits the stack the tool runs on.
  return orvane::runSupervisedTool(
      [&] { return runOpt(files.first, files.second, registry, config); });
}
