//===- orvane-translate.cpp - Translations out of the verif dialect -------===//
//
// `mlir-translate` with the SystemVerilog export, plus `--run-simulation`,
// which exports a file, builds each simulation harness with Verilator and
// runs it.
//
//===----------------------------------------------------------------------===//
#include "export/ExportVerilog.h"
#include "input/UntrustedInput.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Support/FileUtilities.h"
#include "mlir/Tools/mlir-translate/MlirTranslateMain.h"
#include "llvm/ADT/ScopeExit.h"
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

struct SimulationOptions {
  llvm::cl::opt<std::string> input{
      llvm::cl::Positional, llvm::cl::desc("<input file>"), llvm::cl::Required};
  llvm::cl::opt<bool> runSimulation{
      "run-simulation",
      llvm::cl::desc("Export, build each simulation harness with Verilator "
                     "and run it")};
  llvm::cl::opt<std::string> verilator{"verilator",
                                       llvm::cl::desc("The Verilator program"),
                                       llvm::cl::init("verilator")};
  llvm::cl::opt<unsigned> timeout{
      "timeout", llvm::cl::desc("Seconds a harness may run (0: no limit)"),
      llvm::cl::init(60)};
  llvm::cl::opt<bool> keepTemps{
      "keep-temps",
      llvm::cl::desc("Keep the build directory and print where it is")};
};

/// Runs `args` with standard output and error sent to `log`, waiting at most
/// `seconds` (0: no limit). Returns the exit status, negative when it did not
/// run or end normally.
int run(ArrayRef<StringRef> args, StringRef log, unsigned seconds,
        std::string &error) {
  std::optional<StringRef> redirects[] = {StringRef(""), log, log};
  return llvm::sys::ExecuteAndWait(args.front(), args, std::nullopt, redirects,
                                   seconds, 0, &error);
}

void printLog(StringRef log) {
  if (auto text = llvm::MemoryBuffer::getFile(log))
    llvm::errs() << (*text)->getBuffer();
}

int runSimulations(SimulationOptions &options) {
  DialectRegistry registry;
  orvane::exporter::registerExportDialects(registry);
  MLIRContext context(registry);
  llvm::SourceMgr sourceMgr;
  SourceMgrDiagnosticHandler handler(sourceMgr, &context);
  std::string errorMessage;
  auto file = openInputFile(options.input, &errorMessage);
  if (!file) {
    llvm::errs() << errorMessage << "\n";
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
  llvm::scope_exit cleanUp([&] {
    if (options.keepTemps)
      llvm::errs() << "build directory: " << dir << "\n";
    else
      llvm::sys::fs::remove_directories(dir);
  });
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
    llvm::sys::ProcessInfo build;
    std::string error;
  };
  std::vector<Harness> builds(harnesses.size());
  auto startBuild = [&](Harness &harness) {
    SmallVector<StringRef> args = {*verilator,     "--binary",   "--assert",
                                   "-Wno-fatal",   "-Wno-lint",  "-Wno-style",
                                   "--top-module", harness.name, "-Mdir",
                                   harness.objDir, "-o",         "harness",
                                   source};
    std::optional<StringRef> redirects[] = {
        StringRef(""), StringRef(harness.log), StringRef(harness.log)};
    harness.build = llvm::sys::ExecuteNoWait(*verilator, args, std::nullopt,
                                             redirects, 0, &harness.error);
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
    bool started = harness.build.Pid != llvm::sys::ProcessInfo::InvalidPid;
    int buildStatus = -1;
    if (started)
      buildStatus = llvm::sys::Wait(harness.build, std::nullopt, &harness.error)
                        .ReturnCode;
    if (i + parallel < builds.size())
      startBuild(builds[i + parallel]);

    bool ok = false;
    if (!started) {
      llvm::errs() << "error: cannot run Verilator: " << harness.error << "\n";
    } else if (buildStatus != 0) {
      llvm::errs() << "error: Verilator could not build harness "
                   << harness.symbol << ":\n";
      printLog(harness.log);
    } else {
      SmallString<128> runLog(harness.objDir);
      runLog += ".run.log";
      int status =
          run({harness.binary}, runLog, options.timeout, harness.error);
      // The harness's own output comes before its verdict.
      if (auto output = llvm::MemoryBuffer::getFile(runLog)) {
        StringRef text = (*output)->getBuffer();
        llvm::outs() << text;
        // The verdict goes on a line of its own.
        if (!text.empty() && !text.ends_with("\n"))
          llvm::outs() << "\n";
      }
      ok = status == 0;
      if (status < 0 && !harness.error.empty())
        llvm::errs() << "error: harness " << harness.symbol << ": "
                     << harness.error << "\n";
    }
    llvm::outs() << (ok ? "PASS " : "FAIL ") << harness.symbol << "\n";
    ++(ok ? passed : failed);
  }
  llvm::outs() << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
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
    SimulationOptions options;
    llvm::cl::ParseCommandLineOptions(
        argc, argv, "Orvane translation tool: simulation harnesses\n");
    int status = 2;
    orvane::runOnLargeStack([&] { status = runSimulations(options); });
    return status;
  }
  orvane::exporter::registerExportVerilogTranslation();
  // Reading, exporting and printing recurse per level of nesting; the
  // reader's nesting limit fits this stack.
  LogicalResult result = failure();
  orvane::runOnLargeStack([&] {
    result = mlirTranslateMain(argc, argv, "Orvane translation tool\n");
  });
  return failed(result);
}
