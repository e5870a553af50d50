//===- orvane-check.cpp - Decides the verification problems of a file -----===//
//
// A shell over the checker library: reads a file, selects its problems
// (--module, --filter, --shard), decides them on a thread pool and reports
// them in file order as text or JSON, with a waveform per failure.
//
//===----------------------------------------------------------------------===//
#include "ProjectRun.h"
#include "Regression.h"
#include "aig/Schedule.h"
#include "btor2/BTOR2.h"
#include "check/Check.h"
#include "check/SourceNames.h"
#include "frontend/SVA.h"
#include "frontend/VerilogSources.h"
#include "hw/HWDialect.h"
#include "hw/HWOps.h"
#include "input/UntrustedInput.h"
#include "ltl/LTLDialect.h"
#include "report/JSONReport.h"
#include "report/JUnit.h"
#include "report/Testbench.h"
#include "report/TextReport.h"
#include "report/VCD.h"
#include "report/Witness.h"
#include "seq/SeqDialect.h"
#include "support/Process.h"
#include "verif/VerifDialect.h"
#include "verif/VerifOps.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/AsmParser/AsmParserState.h"
#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Config/llvm-config.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/InitLLVM.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Process.h"
#include "llvm/Support/Regex.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/ThreadPool.h"
#include "llvm/Support/Threading.h"
#include "llvm/Support/raw_ostream.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

using namespace mlir;
using namespace orvane::check;
using namespace orvane::report;
namespace cl = llvm::cl;

namespace {

/// Undecided problems and bad input.
constexpr int kExitUndecided = 2;
// One week in seconds: 7 * 24 * 3600 = 604800. It is a double so that it compares directly with
// the timeout option.
constexpr double kMaxTimeout = 7 * 24 * 3600;

/// The run's first error, for the JSON document that `--json` promises on
/// every path.
ReportError firstError;
bool haveError = false;

/// Notes an error at `where` (`FILE:LINE:COL`, a path, or empty for the
/// command line) unless one was noted already.
void noteError(StringRef where, StringRef message) {
  if (haveError)
    return;
  haveError = true;
  firstError.message = message.str();
  firstError.file.clear();
  firstError.line.reset();
  // `FILE:LINE:COL` or `FILE:LINE`; a path may hold colons of its own.
  StringRef file = where;
  for (int i = 0; i < 2; ++i) {
    auto [head, tail] = file.rsplit(':');
    unsigned number;
    if (head.empty() || tail.empty() || tail.getAsInteger(10, number))
      break;
    file = head;
    firstError.line = number;
  }
  firstError.file = file.str();
  // A tool's message may name the line itself (Yosys: `FILE:LINE: ERROR`).
  if (!firstError.line && !file.empty())
    for (size_t at = message.find(file); at != StringRef::npos;
         at = message.find(file, at + 1)) {
      StringRef rest = message.drop_front(at + file.size());
      unsigned number;
      if (rest.consume_front(":") &&
          !rest.take_while(llvm::isDigit).getAsInteger(10, number)) {
        firstError.line = number;
        break;
      }
    }
}

/// `WHERE: error: MESSAGE` on standard error, noted for the JSON document.
void inputError(StringRef where, const llvm::Twine &message) {
  std::string text = message.str();
  llvm::errs() << where << ": error: " << text << "\n";
  noteError(where, text);
}

// checkMain hides every option outside this category, so an option declared without it would be
// missing from the help text.
cl::OptionCategory category("orvane-check options");

cl::list<std::string> inputFiles(cl::Positional,
                                 cl::desc("<file> | <project.sby> [task...]"),
                                 cl::OneOrMore, cl::cat(category));
cl::opt<bool> replaceTaskDirs("f",
                              cl::desc("Replace the task directories of a "
                                       "project file's earlier run"),
                              cl::cat(category));
cl::opt<std::string> junitFile("junit", cl::desc("Write a JUnit XML report"),
                               cl::value_desc("file"), cl::cat(category));
cl::opt<std::string> moduleName("module",
                                cl::desc("Check this hw.module as a design"),
                                cl::value_desc("name"), cl::cat(category));
cl::opt<unsigned> depth("depth", cl::desc("Cycles of a design (default 20)"),
                        cl::init(20), cl::cat(category));
cl::opt<bool> json("json", cl::desc("Write one JSON document"),
                   cl::cat(category));
cl::opt<std::string> vcdDir("vcd",
                            cl::desc("Write a waveform per failing problem"),
                            cl::value_desc("dir"), cl::cat(category));
cl::opt<unsigned> jobs("j", cl::desc("Problems decided in parallel"),
                       cl::init(1), cl::Prefix, cl::cat(category));
cl::opt<unsigned> cores("cores",
                        cl::desc("Cores the whole run may take, shared by "
                                 "the problems decided at once (default: "
                                 "the CPUs the process may run on)"),
                        cl::value_desc("N"), cl::cat(category));
// To measure what the reduction brings.
cl::opt<bool> noConstantLatches("no-constant-latches", cl::Hidden,
                                cl::desc("Keep the latches that ternary "
                                         "simulation shows constant"),
                                cl::cat(category));
cl::opt<std::string>
    shard("shard", cl::desc("Decide problems K, K+N, ... (1 <= K <= N)"),
          cl::value_desc("K/N"), cl::cat(category));
cl::opt<double> timeout("timeout", cl::desc("Seconds per problem (0: none)"),
                        cl::init(0), cl::cat(category));
cl::opt<std::string> filter("filter",
                            cl::desc("Only problems whose name or a "
                                     "statement label matches"),
                            cl::value_desc("regex"), cl::cat(category));
cl::opt<bool> emitSMTLIBOpt("emit-smtlib",
                            cl::desc("Write the SMT-LIB script of each "
                                     "problem instead of deciding it"),
                            cl::cat(category));
cl::opt<std::string> solver("solver",
                            cl::desc("Pipe each query to this SMT-LIB "
                                     "solver program"),
                            cl::value_desc("cmd"), cl::cat(category));
/// The smallest `--memory-limit` in megabytes, above what the tool needs
/// before any engine runs.
constexpr unsigned kMinMemoryLimit = 128;
cl::opt<unsigned> memoryLimit("memory-limit",
                              cl::desc("Megabytes the engines may take (0: no "
                                       "limit, else at least 128; default "
                                       "4096)"),
                              cl::value_desc("MB"), cl::init(4096),
                              cl::cat(category));
cl::opt<EngineChoice> engineChoice(
    "engine", cl::desc("Engines for sequential problems"),
    cl::values(clEnumValN(EngineChoice::Auto, "auto",
                          "bounded model checking and the proof engines "
                          "at once (default)"),
               clEnumValN(EngineChoice::BMC, "bmc",
                          "bounded model checking alone"),
               clEnumValN(EngineChoice::KInduction, "kind",
                          "k-induction, bounded model checking its base"),
               clEnumValN(EngineChoice::PDR, "pdr", "IC3/PDR")),
    cl::init(EngineChoice::Auto), cl::cat(category));
cl::opt<bool> prove("prove",
                    cl::desc("No bound: run until each sequential problem "
                             "is proved or fails (give a --timeout)"),
                    cl::cat(category));
cl::opt<bool> coverMode("cover",
                        cl::desc("Cover mode: every cover must be reached, "
                                 "each with its own shortest trace"),
                        cl::cat(category));
cl::opt<bool> keepGoing("keep-going",
                        cl::desc("Report every failing assertion with its "
                                 "own shortest counterexample, and decide "
                                 "the others"),
                        cl::cat(category));
cl::opt<std::string>
    certificateFile("certificate",
                    cl::desc("Write the certificate of every proof"),
                    cl::value_desc("file"), cl::cat(category));
cl::opt<std::string> checkCertificateFile(
    "check-certificate",
    cl::desc("Check the certificates of a file written by --certificate "
             "instead of deciding the problems"),
    cl::value_desc("file"), cl::cat(category));
// The certificate check seen from the outside: proofs stripped of what makes
// them hold must come out as internal errors.
cl::opt<bool> corruptProofs(
    "corrupt-proofs", cl::Hidden,
    cl::desc("For testing: strip every proof of its evidence (an invariant "
             "of its clauses, k-induction of its distinct states) before "
             "it is checked"),
    cl::cat(category));

cl::opt<std::string> top("top", cl::desc("The top module of a Verilog design"),
                         cl::value_desc("name"), cl::cat(category));
cl::list<std::string> defines("D",
                              cl::desc("Define a Verilog macro (NAME or "
                                       "NAME=VALUE)"),
                              cl::value_desc("name"), cl::Prefix,
                              cl::cat(category));
cl::list<std::string> includeDirs("I",
                                  cl::desc("Look for Verilog includes here"),
                                  cl::value_desc("dir"), cl::Prefix,
                                  cl::cat(category));
cl::list<std::string> topParams("param",
                                cl::desc("Set a parameter of the top module"),
                                cl::value_desc("name=value"),
                                cl::cat(category));
cl::opt<std::string>
    witnessFile("witness",
                cl::desc("Write a failure of a BTOR2 model or Verilog design "
                         "as a witness of the competition's format"),
                cl::value_desc("file"), cl::cat(category));
cl::opt<std::string>
    testbenchFile("testbench",
                  cl::desc("Write a failure of a Verilog design as a "
                           "SystemVerilog testbench that replays it"),
                  cl::value_desc("file"), cl::cat(category));

cl::opt<bool> regression("regression",
                         cl::desc("The input is a regression list: decide "
                                  "its items (one --shard of them)"),
                         cl::cat(category));
cl::opt<std::string> resultsDir("results",
                                cl::desc("Where a regression's shard writes "
                                         "its results"),
                                cl::value_desc("dir"), cl::cat(category));
cl::opt<bool> mergeShards("merge",
                          cl::desc("The inputs are a regression's results "
                                   "directories: merge their shards"),
                          cl::cat(category));
cl::opt<std::string> jsonOut("json-out",
                             cl::desc("Write a regression's report as JSON"),
                             cl::value_desc("file"), cl::cat(category));
cl::opt<bool> rerunFailed("rerun-failed",
                          cl::desc("The input is a regression's report: "
                                   "print a list of the items that did not "
                                   "pass"),
                          cl::cat(category));
// Where a regression puts a project's task directories.
cl::opt<std::string> taskRoot("task-root", cl::Hidden,
                              cl::desc("Write a project's task directories "
                                       "here"),
                              cl::value_desc("dir"), cl::cat(category));

//===----------------------------------------------------------------------===//
// BTOR2 models and Verilog designs
//===----------------------------------------------------------------------===//

/// A design read from a BTOR2 model, directly or through Yosys.
struct ModelInput {
  /// The file's text, which the source manager may show only a copy of.
  std::unique_ptr<llvm::MemoryBuffer> text;
  orvane::btor2::Model model;
  orvane::btor2::PortNames names;
  std::string module;
  /// How its traces are shown.
  orvane::btor2::ReadableTraceOptions shown;
  /// A Verilog design's top, Yosys' description of it and its concurrent
  /// assertions, for a testbench.
  std::string top, json;
  std::vector<orvane::frontend::sva::Statement> statements;
};

enum class InputKind { IR, BTOR2, Verilog };

// The extension alone decides, and the comparison is case-sensitive. Anything not listed is taken
// as IR, including `a.SV`, a path without an extension and `-`.
InputKind inputKind(StringRef path) {
  StringRef ext = llvm::sys::path::extension(path);
  if (ext == ".btor2" || ext == ".btor")
    return InputKind::BTOR2;
  if (ext == ".sv" || ext == ".v")
    return InputKind::Verilog;
  return InputKind::IR;
}

/// Reads a model, or runs Yosys on a Verilog design for one, into a design
/// named after the file (or the top module).
OwningOpRef<ModuleOp> readModel(StringRef path, InputKind kind,
                                MLIRContext &context,
                                llvm::SourceMgr &sourceMgr, ModelInput &input) {
  std::unique_ptr<llvm::MemoryBuffer> buffer;
  std::string name;
  orvane::btor2::ImportOptions importOptions;
  std::vector<orvane::frontend::sva::Statement> statements;
  if (kind == InputKind::Verilog) {
    orvane::btor2::YosysOptions yosys;
    yosys.top = top;
    std::string error, where;
    if (inputFiles.size() > 1 || !defines.empty() || !includeDirs.empty() ||
        !topParams.empty()) {
      orvane::frontend::VerilogSources sources{inputFiles, defines, includeDirs,
                                               topParams, top};
      auto commands = orvane::frontend::verilogReadCommands(sources, error);
      if (!commands) {
        llvm::errs() << "orvane-check: error: " << error << "\n";
        noteError("", error);
        return {};
      }
      yosys.readCommands = std::move(*commands);
      yosys.directory = ".";
    }
    FailureOr<orvane::btor2::YosysDesign> design =
        orvane::btor2::verilogToBTOR2(path, yosys, error, where);
    if (failed(design)) {
      inputError(where.empty() ? path.str() : where, error);
      return {};
    }
    buffer = llvm::MemoryBuffer::getMemBufferCopy(design->btor2,
                                                  path.str() + ".btor2");
    name = design->top;
    input.shown.hideUnnamed = true;
    input.shown.clock = design->clock;
    input.shown.clockPositive = design->clockPositive;
    importOptions.covers = std::move(design->covers);
    importOptions.labels = std::move(design->labels);
    statements = std::move(design->statements);
    input.top = design->top;
    input.json = std::move(design->json);
  } else {
    auto file = llvm::MemoryBuffer::getFileOrSTDIN(path, /*IsText=*/false);
    if (std::error_code error = file.getError()) {
      inputError(path, "cannot read the file: " + error.message());
      return {};
    }
    buffer = std::move(*file);
  }
  StringRef text = buffer->getBuffer();
  std::string fileName = buffer->getBufferIdentifier().str();
  // A diagnostic shows its line: from a copy without the bytes that would
  // reach the terminal raw, when the file has any.
  std::unique_ptr<llvm::MemoryBuffer> shown;
  if (std::optional<std::string> printable = orvane::btor2::printableText(text))
    shown = llvm::MemoryBuffer::getMemBufferCopy(*printable, fileName);
  else
    shown = llvm::MemoryBuffer::getMemBuffer(*buffer);
  sourceMgr.AddNewSourceBuffer(std::move(shown), llvm::SMLoc());
  input.text = std::move(buffer);
  // What Yosys wrote is no file of the user's: a fault in it is reported at
  // the Verilog source Yosys made it from.
  std::optional<ScopedDiagnosticHandler> fromVerilog;
  if (kind == InputKind::Verilog)
    fromVerilog.emplace(&context, [&](Diagnostic &diagnostic) {
      auto loc = dyn_cast<FileLineColLoc>(diagnostic.getLocation());
      if (!loc || loc.getFilename() != fileName)
        return failure();
      std::string where =
          orvane::btor2::verilogLocation(text, loc.getLine(), path);
      inputError(where.empty() ? path.str() : where,
                 "the Verilog route cannot read what Yosys wrote for this "
                 "design (a limit of the route, not of the design): " +
                     diagnostic.str());
      return success();
    });
  FailureOr<orvane::btor2::Model> model =
      orvane::btor2::parseModel(text, fileName, &context);
  if (failed(model))
    return {};
  input.model = std::move(*model);
  importOptions.name = name;
  OwningOpRef<ModuleOp> module = orvane::btor2::buildDesign(
      input.model, &context, importOptions, &input.names);
  if (!module || failed(mlir::verify(*module)))
    return {};
  if (!statements.empty()) {
    std::string error, where;
    if (failed(orvane::frontend::sva::addStatements(*module, statements, path,
                                                    name, error, where))) {
      inputError(where.empty() ? path.str() : where, error);
      return {};
    }
    if (failed(mlir::verify(*module)))
      return {};
  }
  module->walk([&](orvane::hw::HWModuleOp design) {
    input.module = design.getSymName().str();
  });
  input.statements = std::move(statements);
  return module;
}

/// Writes the failure of a Verilog design as a testbench that replays it.
bool writeTestbenchFile(StringRef path, const ModelInput &input,
                        const Result &result) {
  orvane::report::TestbenchDesign design;
  design.top = input.top;
  design.yosysJSON = input.json;
  design.parameters = topParams;
  design.files = inputFiles;
  design.defines = defines;
  design.includeDirs = includeDirs;
  design.statements = input.statements;
  std::string error;
  if (orvane::report::writeTestbenchFile(path, input.model, input.names, design,
                                         result, error))
    return true;
  llvm::errs() << "orvane-check: error: cannot write the testbench: " << error
               << "\n";
  return false;
}

//===----------------------------------------------------------------------===//
// Input
//===----------------------------------------------------------------------===//

/// The one place the input is read: text or bytecode, verified. Text also
/// gives the names of its values.
OwningOpRef<ModuleOp> readInput(StringRef path, MLIRContext &context,
                                llvm::SourceMgr &sourceMgr,
                                std::optional<SourceNames> &names) {
  std::string reason;
  std::unique_ptr<llvm::MemoryBuffer> buffer =
      orvane::openUntrustedInput(path, &reason);
  if (!buffer) {
    inputError(path, "cannot read the file: " + reason);
    return {};
  }
  sourceMgr.AddNewSourceBuffer(std::move(buffer), llvm::SMLoc());
  const llvm::MemoryBuffer &input =
      *sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  // Bytecode carries no SSA names: the untrusted-file reader does all of it.
  if (mlir::isBytecode(input.getMemBufferRef()))
    return orvane::readUntrustedFile(sourceMgr, context);
  // Text is parsed here, after the same nesting check, to keep the parser's
  // state for the names of counterexample signals.
  if (failed(orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                      context)))
    return {};
  Block block;
  AsmParserState state;
  ParserConfig config(&context);
  if (failed(parseAsmSourceFile(sourceMgr, &block, config, &state)))
    return {};
  OwningOpRef<ModuleOp> module =
      mlir::detail::constructContainerOpForParserIfNecessary<ModuleOp>(
          &block, &context, FileLineColLoc::get(&context, path, 0, 0));
  if (!module || failed(mlir::verify(*module)))
    return {};
  names.emplace(state);
  return module;
}

//===----------------------------------------------------------------------===//
// Selection
//===----------------------------------------------------------------------===//

/// Parses `K/N` with 1 <= K <= N.
std::optional<std::pair<unsigned, unsigned>> parseShard(StringRef text) {
  // The split is at the first slash, and getAsInteger returns true on failure and must consume its
  // whole text. `2/5` gives (2, 5); `3` fails on the empty second part, and `2/3/4` fails on
  // `3/4`.
  auto [first, second] = text.split('/');
  unsigned k, n;
  if (first.getAsInteger(10, k) || second.getAsInteger(10, n) || n == 0 ||
      k == 0 || k > n)
    return std::nullopt;
  return std::make_pair(k, n);
}

/// Keeps the assertions and covers whose label (or, without one, source
/// location) `regex` matches, and erases the others; the assumptions stay.
/// False when none matches.
bool keepStatements(ModuleOp module, const llvm::Regex &regex) {
  std::vector<Operation *> others;
  bool matched = false;
  module->walk([&](Operation *op) {
    if (!isa<orvane::verif::AssertOp, orvane::verif::ClockedAssertOp,
             orvane::verif::CoverOp, orvane::verif::ClockedCoverOp>(op))
      return;
    std::string name;
    if (auto label = op->getAttrOfType<StringAttr>("label"))
      name = label.getValue().str();
    else if (auto loc = dyn_cast<FileLineColLoc>(op->getLoc()))
      name = (loc.getFilename().getValue() + ":" + Twine(loc.getLine()) + ":" +
              Twine(loc.getColumn()))
                 .str();
    if (regex.match(name))
      matched = true;
    else
      others.push_back(op);
  });
  if (matched)
    for (Operation *op : others)
      op->erase();
  return matched;
}

// The expression is not anchored, so `add` also selects `adder_test`; a full match needs ^ and $.
// The labels are searched only when the name does not match.
bool matchesFilter(const Problem &problem, const llvm::Regex &regex) {
  if (regex.match(problem.name))
    return true;
  bool matched = false;
  // The walk covers the problem's own operation and everything nested in it, and stops at the
  // first label that matches.
  problem.op->walk([&](Operation *op) {
    if (auto label = op->getAttrOfType<StringAttr>("label"))
      if (regex.match(label.getValue())) {
        matched = true;
        return WalkResult::interrupt();
      }
    return WalkResult::advance();
  });
  return matched;
}

//===----------------------------------------------------------------------===//
// Progress
//===----------------------------------------------------------------------===//

/// One line on a terminal's standard error, rewritten as problems advance,
/// ten times a second at most: quick problems never show it. A problem's
/// line shows the engine in the lead (the deepest) first, then the others.
class Progress {
public:
  explicit Progress(bool enabled)
      : enabled(enabled), drawn(std::chrono::steady_clock::now()) {}

  /// Points the progress callbacks of `options` at the line of `name`.
  void attach(Options &options, std::string name) {
    // When disabled, the callbacks in the options stay as they were and nothing is drawn.
    if (!enabled)
      return;
    // Both callbacks share one line, and copies of the options share it too, so that the engines
    // of a problem show up side by side. The callbacks keep the line alive, but they hold a plain
    // pointer to this object, which must outlive every task that uses them.
    auto line = std::make_shared<Line>();
    line->name = std::move(name);
    options.progress = [this, line](unsigned step, unsigned bound) {
      update(*line, "bmc", step, bound);
    };
    options.proofProgress = [this, line](StringRef engine, unsigned depth) {
      update(*line, engine, depth, 0);
    };
  }

  // Called before each report so that its text does not land behind a half-drawn line. The
  // carriage return goes to the start of the line and the escape sequence erases to its end. It
  // takes the lock because other problems may still be drawing.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!shown)
      return;
    llvm::errs() << "\r\x1b[K";
    llvm::errs().flush();
    shown = false;
  }

private:
  struct Line {
    std::string name;
    /// Per engine: its depth and, for bounded model checking, the bound.
    std::vector<std::tuple<std::string, unsigned, unsigned>> engines;
  };

  // Callbacks arrive from several threads, and one lock covers the line's data, the timer and the
  // drawing, so lines cannot interleave.
  void update(Line &line, StringRef engine, unsigned depth, unsigned bound) {
    std::lock_guard<std::mutex> lock(mutex);
    // The new depth is stored before the time check, so an update that comes too soon to be drawn
    // still appears in the next drawing.
    auto it = llvm::find_if(
        line.engines, [&](const auto &e) { return std::get<0>(e) == engine; });
    if (it == line.engines.end())
      line.engines.emplace_back(engine.str(), depth, bound);
    else
      *it = {engine.str(), depth, bound};
    auto now = std::chrono::steady_clock::now();
    if (now - drawn < std::chrono::milliseconds(100))
      return;
    drawn = now;
    auto describe = [](const auto &e) {
      const auto &[name, depth, bound] = e;
      std::string text = name;
      if (name == "bmc") {
        text += " step " + std::to_string(depth);
        if (!prove)
          text += " of " + std::to_string(bound);
      } else {
        text += (name == "kind" ? " k " : " frame ") + std::to_string(depth);
      }
      return text;
    };
    // The list has at least the entry just stored, so there is an element to point to. On a tie
    // max_element gives the first one, so the engine that reported first stays in the lead.
    auto lead =
        llvm::max_element(line.engines, [](const auto &a, const auto &b) {
          return std::get<1>(a) < std::get<1>(b);
        });
    llvm::errs() << "\r\x1b[K" << printable(line.name) << ": "
                 << describe(*lead);
    // The leader is skipped by address, since another engine may have the same depth. A full line
    // reads `top: bmc step 12 of 20, pdr frame 7`.
    for (const auto &e : line.engines)
      if (&e != &*lead)
        llvm::errs() << ", " << describe(e);
    llvm::errs().flush();
    shown = true;
  }

  bool enabled;
  bool shown = false;
  std::chrono::steady_clock::time_point drawn;
  // Guards `shown`, `drawn` and the engine lists of every line; `enabled` is fixed at construction
  // and read without it.
  std::mutex mutex;
};

int fail(const llvm::Twine &message) {
  std::string text = message.str();
  llvm::errs() << "orvane-check: error: " << text << "\n";
  noteError("", text);
  return kExitUndecided;
}

/// `--check-certificate`: checks each certificate of the file against the
/// problem it names, one line each, then names each problem whose
/// assertions a run could prove but no certificate shows, and ends with the
/// counts. Only a file that certifies something, and every problem that
/// could be proved, passes.
int checkCertificates(StringRef path, ArrayRef<Problem> problems,
                      const Options &options) {
  auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!buffer)
    return fail("cannot read " + path + ": " + buffer.getError().message());
  std::string error;
  auto entries = parseCertificates((*buffer)->getBuffer(), error);
  if (failed(entries))
    return fail(path + ": " + error);
  unsigned certified = 0, rejected = 0, unknown = 0, uncertified = 0;
  // Per problem: a block of its assertions was seen.
  std::vector<uint8_t> covered(problems.size(), 0);
  for (const auto &entry : *entries) {
    const std::string &name = entry.first;
    const Certificate &certificate = entry.second;
    const Problem *problem = llvm::find_if(
        problems, [&](const Problem &p) { return p.name == name; });
    std::string property =
        certificate.cover ? "cover " + std::to_string(*certificate.cover)
        : certificate.assertion
            ? "assertion " + std::to_string(*certificate.assertion)
            : "assertions";
    if (problem == problems.end()) {
      llvm::outs() << "REJECTED " << quoteExcerpt(name) << " (" << property
                   << "): no problem of that name\n";
      ++rejected;
      continue;
    }
    if (!certificate.cover && !certificate.assertion)
      covered[problem - problems.begin()] = 1;
    std::string why;
    bool undecided = false;
    if (succeeded(checkCertificate(*problem, options, certificate, why,
                                   &undecided))) {
      llvm::outs() << "CERTIFIED " << printable(name) << " (" << property
                   << ")\n";
      ++certified;
      continue;
    }
    // The reason quotes what it names (escaped already); a control byte
    // from elsewhere in it is escaped here.
    std::string shown;
    for (unsigned char c : why)
      shown += c < 0x20 || c == 0x7f
                   ? "\\" + llvm::utohexstr(c, /*LowerCase=*/false, 2)
                   : std::string(1, char(c));
    llvm::outs() << (undecided ? "UNKNOWN " : "REJECTED ") << printable(name)
                 << " (" << property << "): " << shown << "\n";
    ++(undecided ? unknown : rejected);
  }
  for (auto [i, problem] : llvm::enumerate(problems))
    if (!covered[i] && hasProvableAssertions(problem, options)) {
      llvm::outs() << "UNCERTIFIED " << printable(problem.name)
                   << ": no certificate of its assertions\n";
      ++uncertified;
    }
  llvm::outs() << certified << " certified, " << rejected << " rejected";
  if (unknown)
    llvm::outs() << ", " << unknown << " unknown";
  if (uncertified)
    llvm::outs() << ", " << uncertified << " uncertified";
  llvm::outs() << "\n";
  if (!certified && !rejected && !unknown && !uncertified) {
    llvm::errs() << "orvane-check: error: " << path << " certifies nothing\n";
    return 1;
  }
  if (rejected || uncertified)
    return 1;
  return unknown || !certified ? kExitUndecided : 0;
}

/// `FILE.sby [TASK...]`: the project file says what to check and how, so
/// options that would say it too are refused.
int runProjectFile(const char *argv0) {
  for (const cl::Option *option : std::initializer_list<const cl::Option *>{
           &moduleName, &depth, &vcdDir, &shard, &timeout, &filter,
           &emitSMTLIBOpt, &solver, &engineChoice, &prove, &certificateFile,
           &checkCertificateFile, &top, &witnessFile, &coverMode, &keepGoing,
           &testbenchFile})
    if (option->getNumOccurrences())
      return fail((option->ArgStr.size() > 1 ? "--" : "-") + option->ArgStr +
                  " does not apply to a project file: its [options] and "
                  "[engines] say how each task runs");
  if (defines.getNumOccurrences() || includeDirs.getNumOccurrences() ||
      topParams.getNumOccurrences())
    return fail("-D, -I and --param do not apply to a project file: its "
                "[script] reads the design");
  ProjectRunOptions run;
  // Any address in this program finds it.
  run.self = llvm::sys::fs::getMainExecutable(
      argv0, reinterpret_cast<void *>(&runProjectFile));
  run.jobs = jobs;
  run.replace = replaceTaskDirs;
  run.memoryLimitMB = memoryLimit;
  run.junitFile = junitFile;
  run.json = json;
  run.taskRoot = taskRoot;
  run.onError = noteError;
  if (jobs == 0)
    return fail("-j must be at least 1");
  return runProject(inputFiles.front(),
                    ArrayRef<std::string>(inputFiles).drop_front(), run);
}

/// `--regression`, `--merge` and `--rerun-failed`: the list or the results
/// say what each item is and how it is decided; the command line only how
/// the run is spread and limited.
int runRegressionMode(const char *argv0) {
  if (regression + mergeShards + rerunFailed > 1)
    return fail("one of --regression, --merge and --rerun-failed");
  for (const cl::Option *option : std::initializer_list<const cl::Option *>{
           &replaceTaskDirs, &moduleName, &depth, &json, &vcdDir, &filter,
           &emitSMTLIBOpt, &solver, &engineChoice, &prove, &certificateFile,
           &checkCertificateFile, &corruptProofs, &top, &witnessFile,
           &coverMode, &keepGoing, &taskRoot})
    if (option->getNumOccurrences())
      return fail((option->ArgStr.size() > 1 ? "--" : "-") + option->ArgStr +
                  " does not apply to a regression: its list gives each "
                  "item's options");
  if (defines.getNumOccurrences() || includeDirs.getNumOccurrences() ||
      topParams.getNumOccurrences())
    return fail("-D, -I and --param do not apply to a regression: its list "
                "gives each item's options");
  if (!regression)
    for (const cl::Option *option : std::initializer_list<const cl::Option *>{
             &shard, &resultsDir, &jobs, &timeout, &memoryLimit})
      if (option->getNumOccurrences())
        return fail((option->ArgStr.size() > 1 ? "--" : "-") + option->ArgStr +
                    " applies to a regression's run "
                    "(--regression)");
  if (rerunFailed) {
    if (inputFiles.size() != 1 || !jsonOut.empty() || !junitFile.empty())
      return fail("--rerun-failed takes one report and writes the list on "
                  "standard output");
    return orvane::check::printRerunList(inputFiles.front());
  }
  if (mergeShards)
    return orvane::check::mergeRegression(inputFiles, jsonOut, junitFile);
  if (inputFiles.size() != 1)
    return fail("--regression takes one list");
  orvane::check::RegressionRunOptions run;
  run.self = llvm::sys::fs::getMainExecutable(
      argv0, reinterpret_cast<void *>(&runRegressionMode));
  if (resultsDir.empty())
    return fail("--regression needs --results DIR");
  run.resultsDir = resultsDir;
  if (jobs == 0)
    return fail("-j must be at least 1");
  run.jobs = jobs;
  if (shard.getNumOccurrences()) {
    std::optional<std::pair<unsigned, unsigned>> parsed = parseShard(shard);
    if (!parsed)
      return fail("--shard takes K/N with 1 <= K <= N, not '" + shard + "'");
    std::tie(run.shard, run.shards) = *parsed;
  }
  if (run.shards > 1 && (!jsonOut.empty() || !junitFile.empty()))
    return fail("a shard writes its results into --results; --merge writes "
                "the report of them all");
  if (!std::isfinite(timeout) || timeout < 0 || timeout > kMaxTimeout)
    return fail("--timeout must be a number of seconds from 0 (no limit) "
                "to " +
                llvm::Twine(unsigned(kMaxTimeout)));
  run.timeoutSeconds = timeout;
  if (memoryLimit.getNumOccurrences()) {
    if (memoryLimit && memoryLimit < kMinMemoryLimit)
      return fail("--memory-limit must be 0 (no limit) or at least " +
                  llvm::Twine(kMinMemoryLimit) + " MB");
    run.memoryLimitMB = memoryLimit;
  }
  run.jsonOut = jsonOut;
  run.junitOut = junitFile;
  return orvane::check::runRegression(inputFiles.front(), run);
}

} // namespace

/// Whether `--json` is among the arguments, read before the parser has
/// (or when it fails to).
static bool jsonRequested(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (arg == "--")
      break;
    if (arg == "--json" || arg == "-json" || arg == "--json=true" ||
        arg == "-json=true")
      return true;
  }
  return false;
}

static int runChecks(int argc, char **argv, bool &documentWritten);

/// `--json` writes one document on every path: on an error before any
/// problem was decided, the problems are none and the error says why.
static int checkMain(int argc, char **argv) {
  bool documentWritten = false;
  int status = runChecks(argc, argv, documentWritten);
  if (!documentWritten && status == kExitUndecided &&
      (json || jsonRequested(argc, argv))) {
    if (!haveError)
      noteError("", "the input could not be checked");
    writeJSONReport(llvm::outs(), {}, &firstError);
  }
  return status;
}

static int runChecks(int argc, char **argv, bool &documentWritten) {
  cl::HideUnrelatedOptions(category);
  cl::SetVersionPrinter([](llvm::raw_ostream &os) {
    os << "Orvane Verif " ORVANE_VERSION " (orvane-check, on MLIR "
       << LLVM_VERSION_STRING << "; " << engineVersions() << ")\n";
  });
  // Bad options are bad input: status 2, not the parser's exit(1).
  std::string parseErrors;
  llvm::raw_string_ostream parseStream(parseErrors);
  bool parsed = cl::ParseCommandLineOptions(
      argc, argv, "Decides the verification problems of a file\n",
      &parseStream);
  llvm::errs() << parseErrors;
  if (!parsed) {
    // The parser's first line, without the program's name before it.
    StringRef message = StringRef(parseErrors).split('\n').first.trim();
    if (size_t colon = message.find(": ");
        colon != StringRef::npos && !message.take_front(colon).contains(' '))
      message = message.drop_front(colon + 2);
    noteError("", message.empty() ? "bad command line" : message);
    return kExitUndecided;
  }

  if (regression || mergeShards || rerunFailed)
    return runRegressionMode(argv[0]);
  if (!resultsDir.empty() || !jsonOut.empty())
    return fail("--results and --json-out apply to a regression "
                "(--regression, --merge)");
  StringRef inputFile = inputFiles.front();
  if (llvm::sys::path::extension(inputFile) == ".sby")
    return runProjectFile(argv[0]);
  if (inputFiles.size() > 1 && llvm::any_of(inputFiles, [](StringRef file) {
        return inputKind(file) != InputKind::Verilog;
      }))
    return fail("one input file, several Verilog files (.sv, .v), or a "
                "project file (.sby) and its tasks");

  if (replaceTaskDirs)
    return fail("-f applies to a project file (.sby)");

  Options options;
  options.module = moduleName;
  options.depth = depth;
  options.solverCommand = solver;
  options.memoryLimitMB = memoryLimit;
  InputKind kind = inputKind(inputFile);
  if (depth.getNumOccurrences() && moduleName.empty() && kind == InputKind::IR)
    return fail("--depth applies to a design: give --module too");
  if (top.getNumOccurrences() && kind != InputKind::Verilog)
    return fail("--top applies to a Verilog design (.sv, .v)");
  if ((defines.getNumOccurrences() || includeDirs.getNumOccurrences() ||
       topParams.getNumOccurrences()) &&
      kind != InputKind::Verilog)
    return fail("-D, -I and --param apply to a Verilog design (.sv, .v)");
  if (!witnessFile.empty() && kind == InputKind::IR)
    return fail("--witness applies to a BTOR2 model or a Verilog design");
  if (!testbenchFile.empty() && kind != InputKind::Verilog)
    return fail("--testbench applies to a Verilog design (.sv, .v)");
  if (!moduleName.empty() && kind != InputKind::IR)
    return fail("a BTOR2 model or Verilog design is one design: no --module");
  if (depth == 0)
    return fail("--depth must be at least 1");
  // A week is more than any one problem gets; beyond, deadlines would not
  // fit the clock's range.
  if (!std::isfinite(timeout) || timeout < 0 || timeout > kMaxTimeout)
    return fail("--timeout must be a number of seconds from 0 (no limit) "
                "to " +
                llvm::Twine(unsigned(kMaxTimeout)));
  options.timeoutSeconds = timeout;
  // The tool itself takes about 90 MB before any engine runs; a limit below
  // that would stop every engine at once, or fail an allocation inside Z3.
  // A solver program's limit is its own.
  if (memoryLimit && memoryLimit < kMinMemoryLimit && solver.empty())
    return fail("--memory-limit must be 0 (no limit) or at least " +
                llvm::Twine(kMinMemoryLimit) + " MB");
  if (jobs == 0)
    return fail("-j must be at least 1");
  if (cores.getNumOccurrences() && cores == 0)
    return fail("--cores must be at least 1");
  std::optional<std::pair<unsigned, unsigned>> shardSpec;
  if (shard.getNumOccurrences() && !(shardSpec = parseShard(shard)))
    return fail("--shard takes K/N with 1 <= K <= N, not '" + shard + "'");
  std::optional<llvm::Regex> regex;
  if (filter.getNumOccurrences()) {
    regex.emplace(filter);
    std::string error;
    if (!regex->isValid(error))
      return fail("--filter: " + error);
  }
  if (emitSMTLIBOpt && (json || !vcdDir.empty()))
    return fail("--emit-smtlib writes SMT-LIB only: no --json or --vcd");
  if (!checkCertificateFile.empty() && json)
    return fail("--check-certificate writes its own report: no --json");
  options.engine = engineChoice;
  options.prove = prove;
  options.cover = coverMode;
  options.keepGoing = keepGoing;
  if (keepGoing && !solver.empty())
    return fail("--keep-going decides in-process: no --solver");
  if (corruptProofs)
    options.alterCertificate = [](Certificate &proof) {
      proof.clauses.clear();
      proof.simplePath = false;
    };
  if (!solver.empty() && (prove || (engineChoice != EngineChoice::Auto &&
                                    engineChoice != EngineChoice::BMC)))
    return fail("--solver decides by bounded model checking alone: no "
                "--prove or proof --engine");

  DialectRegistry registry;
  registry.insert<arith::ArithDialect, func::FuncDialect,
                  orvane::verif::VerifDialect, orvane::hw::HWDialect,
                  orvane::seq::SeqDialect, orvane::ltl::LTLDialect>();
  MLIRContext context(registry);
  // A diagnostic points into the user's file; the generic form of the whole
  // operation after it would bury it.
  context.printOpOnDiagnostic(false);
  llvm::SourceMgr sourceMgr;
  SourceMgrDiagnosticHandler diagnostics(sourceMgr, &context);
  // The first error diagnostic is the JSON document's error; the handler
  // above still shows it.
  std::optional<ScopedDiagnosticHandler> noteDiagnostics;
  noteDiagnostics.emplace(&context, [](Diagnostic &diagnostic) {
    if (diagnostic.getSeverity() == DiagnosticSeverity::Error) {
      std::string where;
      if (auto loc = dyn_cast<FileLineColLoc>(diagnostic.getLocation()))
        where =
            (loc.getFilename().getValue() + ":" + Twine(loc.getLine())).str();
      noteError(where, diagnostic.str());
    }
    return failure();
  });
  std::optional<SourceNames> names;
  ModelInput modelInput;
  OwningOpRef<ModuleOp> module =
      kind == InputKind::IR
          ? readInput(inputFile, context, sourceMgr, names)
          : readModel(inputFile, kind, context, sourceMgr, modelInput);
  if (!module)
    return kExitUndecided;
  // Every problem's options share the one table.
  if (names)
    options.valueName = [&names](Value value) { return (*names)(value); };
  if (kind != InputKind::IR)
    options.module = modelInput.module;

  // A Verilog design or BTOR2 model is one problem: the filter selects its
  // assertions and covers by label.
  if (regex && kind != InputKind::IR && !keepStatements(*module, *regex))
    return fail("--filter: no assertion or cover label matches '" + filter +
                "'");
  FailureOr<std::vector<Problem>> all = collectProblems(*module, options);
  if (failed(all))
    return kExitUndecided;
  std::vector<Problem> problems;
  for (Problem &problem : *all)
    if (!regex || kind != InputKind::IR || matchesFilter(problem, *regex))
      problems.push_back(std::move(problem));
  if (regex && problems.empty())
    return fail("--filter: no problem name or statement label matches '" +
                filter + "'");
  if (shardSpec) {
    auto [k, n] = *shardSpec;
    std::vector<Problem> mine;
    for (size_t i = k - 1; i < problems.size(); i += n)
      mine.push_back(std::move(problems[i]));
    problems = std::move(mine);
  }

  if (!checkCertificateFile.empty())
    return checkCertificates(checkCertificateFile, problems, options);

  if (emitSMTLIBOpt) {
    int status = 0;
    for (const Problem &problem : problems) {
      llvm::outs() << "; " << printable(problem.name) << "\n";
      if (failed(emitSMTLIB(problem, options, llvm::outs())))
        status = kExitUndecided;
    }
    return status;
  }

  if (!vcdDir.empty())
    if (std::string error = checkVCDDir(vcdDir); !error.empty())
      return fail("--vcd: " + error);
  // The waveforms of an earlier run on this input are gone: the directory
  // shows this run's failures, not those of a run before.
  std::string waveformInput;
  for (const std::string &file : inputFiles) {
    llvm::SmallString<256> absolute(file);
    (void)llvm::sys::fs::make_absolute(absolute);
    waveformInput += (waveformInput.empty() ? "" : " ") + absolute.str().str();
  }
  if (!vcdDir.empty())
    if (std::string error = clearOldWaveforms(vcdDir, waveformInput);
        !error.empty())
      return fail("--vcd: " + error);

  // The problems decided at once split the run's cores between them, each
  // at least one.
  unsigned budget = cores.getNumOccurrences() ? unsigned(cores)
                                              : orvane::aig::availableCores();
  size_t atOnce = std::max<size_t>(1, std::min<size_t>(jobs, problems.size()));
  options.cores = std::max<unsigned>(1, budget / atOnce);
  options.reduceLatches = !noConstantLatches;

  // From here a diagnostic is a problem's error, reported with it.
  noteDiagnostics.reset();
  Progress progress(llvm::sys::Process::StandardErrIsDisplayed());
  llvm::DefaultThreadPool pool(llvm::hardware_concurrency(jobs));
  std::vector<std::shared_future<Result>> results;
  for (const Problem &problem : problems) {
    Options mine = options;
    progress.attach(mine, problem.name);
    results.push_back(pool.async(
        [&problem, mine = std::move(mine)] { return decide(problem, mine); }));
  }

  // Results are reported in file order as soon as each one is in.
  Tally tally;
  ReportOptions reportOptions;
  reportOptions.unbounded = prove;

  std::string certificates;
  llvm::raw_string_ostream certificateText(certificates);
  llvm::json::Array reports;
  llvm::StringSet<> vcdNames;
  bool writeFailed = false;
  orvane::report::JUnitSuite junit;
  junit.name = llvm::sys::path::filename(inputFile).str();
  for (auto [problem, future] : llvm::zip(problems, results)) {
    const Result &result = future.get();
    tally.add(result.status);
    progress.clear();
    // A model's traces are shown under the design's names; the witness is
    // written from the checker's own.
    Result readable;
    const Result *shown = &result;
    if (kind != InputKind::IR) {
      readable = result;
      auto view = [&](Trace &trace) {
        if (!trace.values.empty())
          trace = orvane::btor2::readableTrace(
              modelInput.model, modelInput.names, trace, modelInput.shown);
      };
      view(readable.counterexample);
      for (CoverResult &cover : readable.covers)
        view(cover.trace);
      for (AssertionResult &assertion : readable.assertions)
        view(assertion.counterexample);
      shown = &readable;
    }
    if (json)
      reports.push_back(problemToJSON(problem, *shown, reportOptions));
    else
      printProblem(llvm::outs(), problem, *shown, reportOptions);
    llvm::outs().flush();
    if (result.proof)
      printCertificate(certificateText, problem.name, *result.proof);
    for (const CoverResult &cover : result.covers)
      if (cover.proof)
        printCertificate(certificateText, problem.name, *cover.proof);
    for (const AssertionResult &assertion : result.assertions)
      if (assertion.proof && assertion.proof->assertion)
        printCertificate(certificateText, problem.name, *assertion.proof);
    // A waveform for the failure, one per reached cover
    // (`NAME-cover-LABEL.vcd`) and, with --keep-going, one per failing
    // assertion after the first (`NAME-LABEL.vcd`).
    auto waveform = [&](StringRef name, const Trace &trace) {
      // The clock of a Verilog design has one active edge per step.
      VCDOptions vcdOptions;
      vcdOptions.input = waveformInput;
      vcdOptions.toggleClocks =
          llvm::any_of(trace.signals, [&](const Signal &signal) {
            return signal.kind == SignalKind::Clock &&
                   signal.name == modelInput.shown.clock;
          });
      llvm::SmallString<256> path(vcdDir);
      llvm::sys::path::append(path, vcdFileName(name, vcdNames));
      if (std::string error;
          !writeVCDFile(path, problem.name, trace, vcdOptions, error)) {
        inputError(path, "cannot write the waveform: " + error);
        writeFailed = true;
      }
    };
    if (!vcdDir.empty()) {
      if (result.status == Status::Fail && !result.coverMissed)
        waveform(problem.name, shown->counterexample);
      for (const CoverResult &cover : shown->covers)
        if (!cover.trace.values.empty())
          waveform(problem.name + "-cover-" + cover.label, cover.trace);
      bool firstSkipped = false;
      for (const AssertionResult &assertion : shown->assertions) {
        if (assertion.status != Status::Fail)
          continue;
        if (!firstSkipped && !result.coverMissed &&
            assertion.label == result.violated &&
            assertion.step == result.step) {
          firstSkipped = true;
          continue;
        }
        waveform(problem.name + "-" + assertion.label,
                 assertion.counterexample);
      }
    }
    if (std::string error; !witnessFile.empty() &&
                           result.status == Status::Fail &&
                           !result.coverMissed &&
                           !writeWitnessFile(witnessFile, modelInput.model,
                                             modelInput.names, result, error)) {
      llvm::errs() << "orvane-check: error: cannot write the witness: " << error
                   << "\n";
      noteError(witnessFile, "cannot write the witness: " + error);
      writeFailed = true;
    }
    if (!testbenchFile.empty() && result.status == Status::Fail &&
        !result.coverMissed &&
        !writeTestbenchFile(testbenchFile, modelInput, result)) {
      noteError(testbenchFile, "cannot write the testbench");
      writeFailed = true;
    }
    if (!junitFile.empty())
      junit.cases.push_back(orvane::report::junitCase(problem, result));
  }
  if (std::string error; !junitFile.empty() && !orvane::report::writeJUnitFile(
                                                   junitFile, junit, error)) {
    llvm::errs() << "orvane-check: error: " << error << "\n";
    noteError(junitFile, error);
    writeFailed = true;
  }

  if (!json)
    printTally(llvm::outs(), tally);
  if (!certificateFile.empty()) {
    std::error_code error;
    llvm::raw_fd_ostream os(certificateFile, error, llvm::sys::fs::OF_Text);
    if (!error) {
      os << certificates;
      os.close();
      error = os.error();
    }
    if (error) {
      inputError(certificateFile,
                 "cannot write the certificates: " + error.message());
      writeFailed = true;
    }
  }
  // The document comes last, with the error of a file that could not be
  // written.
  if (json) {
    writeJSONReport(llvm::outs(), std::move(reports),
                    haveError ? &firstError : nullptr);
    documentWritten = true;
  }
  if (tally.failed)
    return 1;
  return tally.errors || tally.unknown || writeFailed ? kExitUndecided : 0;
}

int main(int argc, char **argv) {
  // An interrupt during start-up waits for the thread that takes it.
  orvane::process::holdInterrupts();
  llvm::InitLLVM initLLVM(argc, argv);
  // Memory that runs out (under a limit of the address space, as clusters
  // and competitions set) is an answer, UNKNOWN, not an abort: `new`
  // throws as the standard says instead of calling LLVM's handler, which
  // ends the process.
  std::set_new_handler(nullptr);
  // Parsing and verification recurse per level of nesting; the reader's
  // nesting limit fits the stack the tool runs on.
  return orvane::runSupervisedTool(
      [&] {
        // An interrupt stops every engine and kills the solver programs;
        // the problems it leaves undecided are reported as such. Set up in
        // the process that runs them, before any thread starts: the
        // supervisor only passes signals on.
        orvane::process::reportOnInterrupt();
        int status = checkMain(argc, argv);
        // The solver state of the last problems may still be being freed
        // on a thread of its own, which can take longer than deciding them
        // did: the report is out, and the system takes the memory back at
        // once.
        llvm::outs().flush();
        if (llvm::outs().has_error()) {
          llvm::outs().clear_error();
          llvm::errs() << "orvane-check: error: cannot write the report\n";
          status = kExitUndecided;
        }
        llvm::errs().flush();
        std::_Exit(status);
        return status;
      },
      kExitUndecided);
}
