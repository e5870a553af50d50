//===- orvane-translate.cpp - Translations out of the verif dialect -------===//
//
// `mlir-translate` with the SystemVerilog export, BTOR2 in and out, plus
// `--run-simulation`, which exports a file, builds each simulation harness
// with Verilator and runs it.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"
#include "check/SourceNames.h"
#include "export/ExportVerilog.h"
#include "hw/HWDialect.h"
#include "input/UntrustedInput.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "support/Process.h"
#include "verif/VerifDialect.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/AsmParser/AsmParserState.h"
#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/AsmState.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Support/FileUtilities.h"
#include "mlir/Support/Timing.h"
#include "mlir/Tools/mlir-translate/MlirTranslateMain.h"
#include "mlir/Tools/mlir-translate/Translation.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/InitLLVM.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/Threading.h"
#include "llvm/Support/raw_ostream.h"

#include <cstring>

using namespace mlir;

namespace {

/// The tool's own options. `--help` lists them, the translations and the
/// options of reading and printing IR, not the code generators' options
/// that linking LLVM registers.
llvm::cl::OptionCategory toolCategory("orvane-translate options");

struct SimulationOptions {
  llvm::cl::opt<bool> runSimulation{
      "run-simulation",
      llvm::cl::desc("Export, build each simulation harness with Verilator "
                     "and run it"),
      llvm::cl::cat(toolCategory)};
  llvm::cl::opt<std::string> verilator{
      "verilator", llvm::cl::desc("The Verilator program (--run-simulation)"),
      llvm::cl::init("verilator"), llvm::cl::cat(toolCategory)};
  llvm::cl::opt<unsigned> timeout{
      "timeout",
      llvm::cl::desc("Seconds a harness may run (0: no limit; "
                     "--run-simulation)"),
      llvm::cl::init(60), llvm::cl::cat(toolCategory)};
  llvm::cl::opt<bool> keepTemps{
      "keep-temps",
      llvm::cl::desc("Keep the build directory and print where it is "
                     "(--run-simulation)"),
      llvm::cl::cat(toolCategory)};
  std::string input;
};

SimulationOptions simulation;

namespace process = orvane::process;

/// A harness's log is printed after it: more than this is cut off.
constexpr uint64_t kMaxLogBytes = 16 << 20;

/// `args` with standard output and error sent to `log`.
process::Command logged(ArrayRef<StringRef> args, StringRef log) {
  process::Command command;
  command.program = args.front().str();
  for (StringRef arg : args)
    command.args.push_back(arg.str());
  command.outputFile = command.errorFile = log.str();
  return command;
}

void printLog(StringRef log) {
  if (auto text = llvm::MemoryBuffer::getFile(log))
    llvm::errs() << (*text)->getBuffer();
}

int runSimulations(SimulationOptions &options) {
  DialectRegistry registry;
  orvane::exporter::registerExportDialects(registry);
  MLIRContext context(registry);
  // A diagnostic points into the user's file; the whole operation after it
  // would bury it.
  context.printOpOnDiagnostic(false);
  llvm::SourceMgr sourceMgr;
  SourceMgrDiagnosticHandler handler(sourceMgr, &context);
  std::string errorMessage;
  auto file = orvane::openUntrustedInput(options.input, &errorMessage);
  if (!file) {
    llvm::errs() << "cannot open input file '" << options.input
                 << "': " << errorMessage << "\n";
    return 2;
  }
  sourceMgr.AddNewSourceBuffer(std::move(file), llvm::SMLoc());
  OwningOpRef<ModuleOp> module = orvane::readUntrustedFile(sourceMgr, context);
  if (!module)
    return 2;
  std::string text;
  llvm::raw_string_ostream os(text);
  SmallVector<orvane::exporter::SimulationTop> harnesses;
  if (failed(orvane::exporter::exportVerilog(*module, os, &harnesses)))
    return 2;

  auto verilator = llvm::sys::findProgramByName(options.verilator);
  if (!verilator) {
    llvm::errs() << "error: cannot find '" << options.verilator << "'\n";
    return 2;
  }

  // Names from the input only ever reach programs as single arguments and
  // as file names inside this private directory.
  SmallString<128> dir;
  if (std::error_code ec =
          llvm::sys::fs::createUniqueDirectory("orvane-simulation", dir)) {
    llvm::errs() << "error: cannot create a build directory: " << ec.message()
                 << "\n";
    return 2;
  }
  // Only this user may see or change what is built and run.
  if (std::error_code ec =
          llvm::sys::fs::setPermissions(dir, llvm::sys::fs::owner_all)) {
    llvm::errs() << "error: cannot restrict " << dir << ": " << ec.message()
                 << "\n";
    llvm::sys::fs::remove_directories(dir);
    return 2;
  }
  // Removed at the end, and when the tool is interrupted.
  process::TemporaryPath directory(dir.str().str());
  if (options.keepTemps) {
    directory.keep();
    llvm::errs() << "build directory: " << dir << "\n";
  }
  SmallString<128> source(dir);
  llvm::sys::path::append(source, "design.sv");
  {
    std::error_code ec;
    llvm::raw_fd_ostream out(source, ec);
    if (ec) {
      llvm::errs() << "error: cannot write " << source << ": " << ec.message()
                   << "\n";
      return 2;
    }
    out << text;
  }

  // Verilator builds take most of the time, so as many run at once as
  // there are hardware threads.
  struct Harness {
    /// The SystemVerilog module, and the symbol that reports show.
    std::string name, symbol;
    SmallString<128> objDir, log, binary;
    std::unique_ptr<process::Child> build;
  };
  std::vector<Harness> builds(harnesses.size());
  auto startBuild = [&](Harness &harness) {
    SmallVector<StringRef> args = {*verilator,     "--binary",   "--assert",
                                   "-Wno-fatal",   "-Wno-lint",  "-Wno-style",
                                   "--top-module", harness.name, "-Mdir",
                                   harness.objDir, "-o",         "harness",
                                   source};
    harness.build = std::make_unique<process::Child>(logged(args, harness.log));
  };
  for (auto [harness, top] : llvm::zip(builds, harnesses)) {
    harness.name = top.module;
    harness.symbol = top.symbol;
    harness.objDir = dir;
    llvm::sys::path::append(harness.objDir, "obj_" + top.module);
    harness.log = harness.objDir;
    harness.log += ".log";
    harness.binary = harness.objDir;
    llvm::sys::path::append(harness.binary, "harness");
  }
  size_t parallel =
      std::max(1u, llvm::hardware_concurrency().compute_thread_count());
  for (size_t i = 0; i < std::min(parallel, builds.size()); ++i)
    startBuild(builds[i]);

  unsigned passed = 0, failed = 0;
  for (size_t i = 0; i < builds.size(); ++i) {
    Harness &harness = builds[i];
    process::Outcome build = harness.build->wait();
    harness.build.reset();
    if (i + parallel < builds.size())
      startBuild(builds[i + parallel]);

    bool ok = false;
    if (build.end == process::Outcome::End::NotStarted) {
      llvm::errs() << "error: cannot run Verilator: " << build.message << "\n";
    } else if (build.end != process::Outcome::End::Exited || build.status) {
      llvm::errs() << "error: Verilator could not build harness "
                   << harness.symbol << ":\n";
      printLog(harness.log);
    } else {
      SmallString<128> runLog(harness.objDir);
      runLog += ".run.log";
      process::Command command = logged({harness.binary}, runLog);
      command.fileBytes = kMaxLogBytes;
      std::optional<process::Clock::time_point> deadline;
      if (options.timeout)
        deadline =
            process::Clock::now() + std::chrono::seconds(options.timeout);
      process::Outcome run = process::run(command, deadline);
      // The harness's own output comes before its verdict.
      if (auto output = llvm::MemoryBuffer::getFile(runLog)) {
        StringRef text = (*output)->getBuffer();
        llvm::outs() << text;
        // The verdict goes on a line of its own.
        if (!text.empty() && !text.ends_with("\n"))
          llvm::outs() << "\n";
      }
      ok = run.end == process::Outcome::End::Exited && run.status == 0;
      if (run.end == process::Outcome::End::TimedOut)
        llvm::errs() << "error: harness " << harness.symbol
                     << " did not finish within " << options.timeout << " s\n";
      else if (run.end == process::Outcome::End::Signaled)
        llvm::errs() << "error: harness " << harness.symbol
                     << " was killed by signal " << run.status << " ("
                     << strsignal(run.status) << ")\n";
      else if (run.end == process::Outcome::End::NotStarted)
        llvm::errs() << "error: harness " << harness.symbol << ": "
                     << run.message << "\n";
    }
    llvm::outs() << (ok ? "PASS " : "FAIL ") << harness.symbol << "\n";
    ++(ok ? passed : failed);
  }
  llvm::outs() << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

//===----------------------------------------------------------------------===//
// BTOR2
//===----------------------------------------------------------------------===//

llvm::cl::opt<std::string>
    btor2Name("name",
              llvm::cl::desc("The module that --import-btor2 writes (default: "
                             "the file's name)"),
              llvm::cl::value_desc("name"), llvm::cl::cat(toolCategory));

/// Reads the design to write as BTOR2, keeping the SSA names of text, which
/// name its inputs and registers there.
LogicalResult exportBTOR2(llvm::SourceMgr &sourceMgr, raw_ostream &os,
                          MLIRContext *context) {
  DialectRegistry registry;
  registry.insert<arith::ArithDialect, func::FuncDialect,
                  orvane::verif::VerifDialect, orvane::hw::HWDialect,
                  orvane::seq::SeqDialect, orvane::ltl::LTLDialect>();
  context->appendDialectRegistry(registry);
  const llvm::MemoryBuffer &input =
      *sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  orvane::btor2::ExportOptions options;
  if (mlir::isBytecode(input.getMemBufferRef())) {
    OwningOpRef<ModuleOp> module =
        orvane::readUntrustedFile(sourceMgr, *context);
    return success(module &&
                   succeeded(orvane::btor2::exportBTOR2(*module, os, options)));
  }
  if (failed(orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                      *context)))
    return failure();
  Block block;
  AsmParserState state;
  ParserConfig config(context);
  if (failed(parseAsmSourceFile(sourceMgr, &block, config, &state)))
    return failure();
  OwningOpRef<ModuleOp> module =
      mlir::detail::constructContainerOpForParserIfNecessary<ModuleOp>(
          &block, context,
          FileLineColLoc::get(context, input.getBufferIdentifier(), 0, 0));
  if (!module || failed(mlir::verify(*module)))
    return failure();
  orvane::check::SourceNames names(state);
  options.valueName = [&](Value value) { return names(value); };
  return orvane::btor2::exportBTOR2(*module, os, options);
}

void registerBTOR2Translations() {
  static TranslateRegistration importBTOR2(
      "import-btor2", "read a BTOR2 model as a design",
      [](const std::shared_ptr<llvm::SourceMgr> &sourceMgr, raw_ostream &os,
         MLIRContext *context) -> LogicalResult {
        const llvm::MemoryBuffer &input =
            *sourceMgr->getMemoryBuffer(sourceMgr->getMainFileID());
        orvane::btor2::ImportOptions options;
        options.name = btor2Name;
        // A file with bytes that are not text has its diagnostics shown
        // from a copy without them, so that none reaches the terminal raw.
        llvm::SourceMgr printable;
        std::optional<SourceMgrDiagnosticHandler> shown;
        if (std::optional<std::string> copy =
                orvane::btor2::printableText(input.getBuffer())) {
          printable.AddNewSourceBuffer(llvm::MemoryBuffer::getMemBufferCopy(
                                           *copy, input.getBufferIdentifier()),
                                       llvm::SMLoc());
          shown.emplace(printable, context);
        }
        OwningOpRef<ModuleOp> module = orvane::btor2::importBTOR2(
            input.getBuffer(), input.getBufferIdentifier(), context, options);
        if (!module || failed(mlir::verify(*module)))
          return failure();
        // The symbols name the values; `--mlir-print-debuginfo` adds the
        // line of each operation.
        module->print(os, OpPrintingFlags().printNameLocAsPrefix());
        return success();
      });
  static TranslateRegistration exportBTOR2Registration(
      "export-btor2", "write a design as a BTOR2 model",
      [](const std::shared_ptr<llvm::SourceMgr> &sourceMgr, raw_ostream &os,
         MLIRContext *context) {
        return exportBTOR2(*sourceMgr, os, context);
      });
}

/// mlirTranslateMain, on an input it opens itself once vetted here.
int translate(int argc, char **argv) {
  // Registered from here on, MLIR's options stay listed.
  llvm::cl::HideUnrelatedOptions(toolCategory);
  // The options that mlirTranslateMain registers when it runs, so that the
  // values given to them apart are not taken for the input.
  registerAsmPrinterCLOptions();
  registerMLIRContextCLOptions();
  registerTranslationCLOptions();
  registerDefaultTimingManagerCLOptions();
  // Said without --run-simulation, the harnesses' options would be taken
  // and do nothing.
  for (int i = 1; i < argc; ++i) {
    StringRef arg = StringRef(argv[i]).ltrim('-').split('=').first;
    for (const llvm::cl::Option *option :
         std::initializer_list<const llvm::cl::Option *>{
             &simulation.verilator, &simulation.timeout, &simulation.keepTemps})
      if (StringRef(argv[i]).starts_with("-") && arg == option->ArgStr) {
        llvm::errs() << "orvane-translate: --" << arg
                     << " is an option of --run-simulation\n";
        return 1;
      }
  }
  StringRef input =
      orvane::findInputArgument(argc, argv, {"o", "output-split-marker"});
  std::string reason;
  if (failed(orvane::prepareUntrustedInput(input, &reason))) {
    llvm::errs() << "cannot open input file '" << input << "': " << reason
                 << "\n";
    return 1;
  }
  return failed(mlirTranslateMain(argc, argv, "Orvane translation tool\n"));
}

} // namespace

int main(int argc, char **argv) {
  llvm::InitLLVM initLLVM(argc, argv);
  bool simulate = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--run-simulation") == 0 ||
        std::strcmp(argv[i], "-run-simulation") == 0)
      simulate = true;
  if (simulate) {
    llvm::cl::opt<std::string> input(
        llvm::cl::Positional, llvm::cl::desc("<input file>"),
        llvm::cl::Required, llvm::cl::cat(toolCategory));
    llvm::cl::HideUnrelatedOptions(toolCategory);
    llvm::cl::ParseCommandLineOptions(
        argc, argv, "Orvane translation tool: simulation harnesses\n");
    SimulationOptions &options = simulation;
    options.input = input;
    return orvane::runSupervisedTool(
        [&] {
          // Verilator, the harnesses and the build directory go with an
          // interrupted run: set up in the process that starts them, as the
          // supervisor only passes signals on.
          orvane::process::cleanUpOnInterrupt();
          return runSimulations(options);
        },
        /*refusedStatus=*/2);
  }
  orvane::exporter::registerExportVerilogTranslation();
  registerBTOR2Translations();
  // Reading, exporting and printing recurse per level of nesting; the
  // reader's nesting limit fits the stack the tool runs on.
  return orvane::runSupervisedTool([&] { return translate(argc, argv); });
}
