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
#include "report/JUnit.h"
#include "seq/SeqDialect.h"
#include "support/Process.h"
#include "verif/VerifDialect.h"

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

using namespace mlir;
using namespace orvane::check;
namespace cl = llvm::cl;

namespace {

/// Undecided problems and bad input.
constexpr int kExitUndecided = 2;
constexpr double kMaxTimeout = 7 * 24 * 3600;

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
};

enum class InputKind { IR, BTOR2, Verilog };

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
        return {};
      }
      yosys.readCommands = std::move(*commands);
      yosys.directory = ".";
    }
    FailureOr<orvane::btor2::YosysDesign> design =
        orvane::btor2::verilogToBTOR2(path, yosys, error, where);
    if (failed(design)) {
      llvm::errs() << (where.empty() ? path.str() : where)
                   << ": error: " << error << "\n";
      return {};
    }
    buffer = llvm::MemoryBuffer::getMemBufferCopy(design->btor2,
                                                  path.str() + ".btor2");
    name = design->top;
    importOptions.covers = std::move(design->covers);
    importOptions.labels = std::move(design->labels);
    statements = std::move(design->statements);
  } else {
    auto file = llvm::MemoryBuffer::getFileOrSTDIN(path, /*IsText=*/false);
    if (std::error_code error = file.getError()) {
      llvm::errs() << path
                   << ": error: cannot read the file: " << error.message()
                   << "\n";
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
      llvm::errs() << (where.empty() ? path.str() : where)
                   << ": error: the Verilog route cannot read what Yosys "
                      "wrote for this design (a limit of the route, not "
                      "of the design): "
                   << diagnostic.str() << "\n";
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
      llvm::errs() << (where.empty() ? path.str() : where)
                   << ": error: " << error << "\n";
      return {};
    }
    if (failed(mlir::verify(*module)))
      return {};
  }
  module->walk([&](orvane::hw::HWModuleOp design) {
    input.module = design.getSymName().str();
  });
  return module;
}

/// Writes the failure of the model's design as a witness.
bool writeWitnessFile(StringRef path, const ModelInput &input,
                      const Result &result) {
  std::string error;
  FailureOr<orvane::btor2::Witness> witness =
      orvane::btor2::witnessFromTrace(input.model, input.names, result, error);
  if (failed(witness)) {
    llvm::errs() << "orvane-check: error: cannot write the witness: " << error
                 << "\n";
    return false;
  }
  std::error_code ec;
  llvm::raw_fd_ostream os(path, ec, llvm::sys::fs::OF_Text);
  if (!ec) {
    orvane::btor2::writeWitness(os, input.model, *witness);
    os.close();
    ec = os.error();
  }
  if (ec) {
    llvm::errs() << path
                 << ": error: cannot write the witness: " << ec.message()
                 << "\n";
    return false;
  }
  return true;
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
    llvm::errs() << path << ": error: cannot read the file: " << reason << "\n";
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
  auto [first, second] = text.split('/');
  unsigned k, n;
  if (first.getAsInteger(10, k) || second.getAsInteger(10, n) || n == 0 ||
      k == 0 || k > n)
    return std::nullopt;
  return std::make_pair(k, n);
}

bool matchesFilter(const Problem &problem, const llvm::Regex &regex) {
  if (regex.match(problem.name))
    return true;
  bool matched = false;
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
// Reports
//===----------------------------------------------------------------------===//

/// `text` on one line of a report or in an SMT-LIB comment: names come
/// from the input, and a line break or control character in one must not
/// start a line of its own.
std::string printable(StringRef text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c == 0x7f)
      out += "\\" + llvm::utohexstr(c, /*LowerCase=*/false, /*Width=*/2);
    else
      out += char(c);
  }
  return out;
}

StringRef signalKindName(SignalKind kind) {
  switch (kind) {
  case SignalKind::Input:
    return "input";
  case SignalKind::Register:
    return "register";
  case SignalKind::Clock:
    return "clock";
  case SignalKind::Symbolic:
    return "symbolic";
  case SignalKind::Output:
    return "output";
  case SignalKind::Statement:
    return "statement";
  }
  llvm_unreachable("unknown signal kind");
}

std::string decimal(const llvm::APInt &value) {
  return llvm::toString(value, 10, /*Signed=*/false);
}

StringRef boundWord(const Problem &problem) {
  return problem.kind == ProblemKind::BMC ? "bound" : "depth";
}

void printTrace(llvm::raw_ostream &os, const Trace &trace) {
  // Symbolic values are fixed for the run: one line before the steps.
  bool anySymbolic = false;
  for (auto [i, signal] : llvm::enumerate(trace.signals)) {
    if (signal.kind != SignalKind::Symbolic || trace.values.empty())
      continue;
    os << (anySymbolic ? "  " : "  symbolic: ") << printable(signal.name)
       << " = " << decimal(trace.values.front()[i]);
    anySymbolic = true;
  }
  if (anySymbolic)
    os << "\n";
  // Statement values are left to the waveform: the violated one is named
  // above.
  const SignalKind perStep[] = {SignalKind::Input, SignalKind::Register,
                                SignalKind::Clock, SignalKind::Output};
  if (llvm::none_of(trace.signals, [&](const Signal &signal) {
        return llvm::is_contained(perStep, signal.kind);
      }))
    return;
  for (auto [step, values] : llvm::enumerate(trace.values)) {
    os << "  step " << step << ":";
    for (SignalKind kind : perStep) {
      bool first = true;
      for (auto [i, signal] : llvm::enumerate(trace.signals)) {
        if (signal.kind != kind)
          continue;
        os << (first ? "  " + signalKindName(kind).str() + "s " : " ")
           << printable(signal.name) << "=" << decimal(values[i]);
        first = false;
      }
    }
    os << "\n";
  }
}

/// How a proof was found: `k-induction, k 3, simple path`.
std::string proofSummary(const Certificate &proof) {
  if (proof.engine == "kind")
    return "k-induction, k " + std::to_string(proof.k) +
           (proof.simplePath ? ", simple path" : "");
  return proof.engine + ", frame " + std::to_string(proof.frame) + ", " +
         std::to_string(proof.clauses.size()) + " invariant clauses";
}

/// `--keep-going`: each assertion's own verdict, after the problem's first
/// failure, which is shown above them.
void printAssertions(llvm::raw_ostream &os, const Problem &problem,
                     const Result &result) {
  bool firstShown = false;
  for (const AssertionResult &assertion : result.assertions) {
    std::string label = printable(assertion.label);
    switch (assertion.status) {
    case Status::Fail:
      if (!firstShown && !result.coverMissed &&
          assertion.label == result.violated && assertion.step == result.step) {
        firstShown = true;
        continue;
      }
      os << "  violated: " << label;
      if (problem.bound)
        os << " at step " << assertion.step
           << (assertion.shortest ? ", a shortest counterexample"
                                  : ", not known to be a shortest one");
      os << "\n";
      printTrace(os, assertion.counterexample);
      break;
    case Status::Proved:
      os << "  assertion " << label << " proved ("
         << proofSummary(*assertion.proof) << ")\n";
      break;
    case Status::Pass:
      os << "  assertion " << label << " holds in steps 0.."
         << (problem.bound ? problem.bound - 1 : 0) << "\n";
      break;
    default:
      os << "  assertion " << label << " undecided\n";
      break;
    }
  }
}

void printText(llvm::raw_ostream &os, const Problem &problem,
               const Result &result) {
  static const char *const words[] = {"PASS", "FAIL", "ERROR", "UNKNOWN",
                                      "PROVED"};
  os << words[static_cast<int>(result.status)] << " " << printable(problem.name)
     << " (" << stringifyProblemKind(problem.kind);
  if (problem.bound && prove)
    os << ", unbounded";
  else if (problem.bound)
    os << ", " << boundWord(problem) << " " << problem.bound;
  // A pass that checked nothing says so where the pass is read.
  if (result.nothingToCheck)
    os << "; nothing to check: no assertion";
  if (result.vacuousAt)
    os << "; vacuous: no run satisfies the assumptions beyond step "
       << *result.vacuousAt;
  os << ") " << llvm::format("%.3fs", result.seconds) << "\n";
  if (result.status == Status::Error || result.status == Status::Unknown)
    os << "  " << printable(result.message) << "\n";
  if (result.proof)
    os << "  proof: " << proofSummary(*result.proof) << "\n";
  if (result.status == Status::Fail && result.coverMissed)
    os << "  " << printable(result.message) << "\n";
  else if (result.status == Status::Fail) {
    os << "  violated: " << printable(result.violated);
    if (problem.bound)
      os << " at step " << result.step
         << (result.shortest ? ", a shortest counterexample"
                             : ", not known to be a shortest one");
    os << "\n";
    printTrace(os, result.counterexample);
  }
  printAssertions(os, problem, result);
  if (!result.note.empty())
    os << "  note: " << result.note << "\n";
  for (const CoverResult &cover : result.covers) {
    os << "  cover " << printable(cover.label);
    if (cover.reached) {
      os << " reached at step " << cover.step << "\n";
      printTrace(os, cover.trace);
    } else if (cover.proof)
      os << " unreachable (proved: " << proofSummary(*cover.proof) << ")\n";
    else if (result.status == Status::Unknown)
      // The search stopped early: not reached is not unreachable.
      os << " not reached before the time limit\n";
    else if (cover.searched && *cover.searched == 0)
      // Another engine ended the run before any step was searched.
      os << " not searched before the run ended\n";
    else if (cover.searched)
      os << " not reached in " << *cover.searched << " steps\n";
    else
      os << " unreachable\n";
  }
}

llvm::json::Value jsonValue(const llvm::APInt &value) {
  if (value.getActiveBits() <= 64)
    return value.getZExtValue();
  return decimal(value);
}

llvm::json::Object traceToJSON(const Trace &trace) {
  llvm::json::Array signals, steps;
  for (const Signal &signal : trace.signals)
    signals.push_back(llvm::json::Object{{"name", signal.name},
                                         {"kind", signalKindName(signal.kind)},
                                         {"width", signal.width}});
  for (const auto &values : trace.values) {
    llvm::json::Array step;
    for (const llvm::APInt &value : values)
      step.push_back(jsonValue(value));
    steps.push_back(std::move(step));
  }
  return llvm::json::Object{{"signals", std::move(signals)},
                            {"steps", std::move(steps)}};
}

/// `--keep-going`: per assertion its label, status and, for a failure, its
/// step and counterexample; for a proof, the engine.
llvm::json::Array assertionsToJSON(const Problem &problem,
                                   const Result &result) {
  llvm::json::Array entries;
  for (const AssertionResult &assertion : result.assertions) {
    llvm::json::Object entry{{"label", assertion.label},
                             {"status", stringifyStatus(assertion.status)}};
    if (assertion.status == Status::Fail) {
      entry["step"] = assertion.step;
      if (problem.bound)
        entry["shortest"] = assertion.shortest;
      entry["counterexample"] = traceToJSON(assertion.counterexample);
    }
    if (assertion.proof)
      entry["engine"] = assertion.proof->engine;
    entries.push_back(std::move(entry));
  }
  return entries;
}

llvm::json::Object toJSON(const Problem &problem, const Result &result) {
  llvm::json::Object object{
      {"name", problem.name},
      {"kind", stringifyProblemKind(problem.kind)},
      {"status", stringifyStatus(result.status)},
      {"bound", problem.bound},
      {"seconds", result.seconds},
  };
  if (prove && problem.bound)
    object["unbounded"] = true;
  if (result.proof) {
    object["engine"] = result.proof->engine;
    if (result.proof->engine == "kind") {
      object["k"] = result.proof->k;
      object["simple_path"] = result.proof->simplePath;
    } else {
      object["frame"] = result.proof->frame;
      object["invariant_clauses"] = result.proof->clauses.size();
    }
  }
  if (result.cleared && result.status == Status::Unknown)
    object["cleared"] = *result.cleared;
  if (result.nothingToCheck)
    object["note"] =
        "nothing to check" + (result.note.empty() ? "" : "; " + result.note);
  else if (!result.note.empty())
    object["note"] = result.note;
  if (result.vacuousAt) {
    object["vacuous"] = true;
    object["vacuous_step"] = *result.vacuousAt;
  }
  if (result.status == Status::Fail) {
    object["step"] = result.step;
    object["violated"] = result.violated;
    if (problem.bound)
      object["shortest"] = result.shortest;
    if (!result.coverMissed)
      object["counterexample"] = traceToJSON(result.counterexample);
  }
  if (result.status == Status::Error || result.status == Status::Unknown ||
      result.coverMissed)
    object["message"] = result.message;
  if (!result.assertions.empty())
    object["assertions"] = assertionsToJSON(problem, result);
  llvm::json::Array covers;
  for (const CoverResult &cover : result.covers) {
    llvm::json::Object entry{{"label", cover.label},
                             {"reached", cover.reached}};
    entry["status"] = coverStatus(cover, result.status);
    if (cover.reached)
      entry["step"] = cover.step;
    if (!cover.trace.values.empty())
      entry["trace"] = traceToJSON(cover.trace);
    if (cover.proof)
      entry["proved"] = true;
    if (cover.searched)
      entry["searched"] = *cover.searched;
    covers.push_back(std::move(entry));
  }
  object["covers"] = std::move(covers);
  return object;
}

//===----------------------------------------------------------------------===//
// Waveforms
//===----------------------------------------------------------------------===//

/// Letters, digits, '-' and '_' only: a file name that no problem name can
/// lead outside the directory or hide, and a scope name that viewers do not
/// split.
std::string safeName(StringRef problemName) {
  std::string base;
  for (char c : problemName.take_front(100))
    base += llvm::isAlnum(c) || c == '-' || c == '_' ? c : '_';
  return base.empty() ? "problem" : base;
}

/// `NAME.vcd`, made unique among the files of this run.
std::string vcdFileName(StringRef problemName, llvm::StringSet<> &taken) {
  std::string base = safeName(problemName);
  std::string name = base + ".vcd";
  for (unsigned n = 1; !taken.insert(name).second; ++n)
    name = base + "-" + std::to_string(n) + ".vcd";
  return name;
}

/// VCD identifiers: printable characters from '!' on, in base 94.
std::string vcdIdentifier(size_t index) {
  std::string id;
  do {
    id += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index);
  return id;
}

/// A reference of letters, digits and '_' only: viewers split names at
/// dots and end them at blanks.
std::string vcdReference(StringRef name) {
  std::string out;
  for (char c : name)
    out += llvm::isAlnum(c) ? c : '_';
  return out.empty() ? "_" : out;
}

void writeVCDValue(llvm::raw_ostream &os, const Signal &signal,
                   const llvm::APInt &value, StringRef id) {
  if (signal.width == 1) {
    os << (value.isZero() ? '0' : '1') << id << "\n";
    return;
  }
  llvm::SmallString<64> bits;
  value.toStringUnsigned(bits, 2);
  os << "b" << bits << " " << id << "\n";
}

void writeVCD(llvm::raw_ostream &os, const Problem &problem,
              const Trace &trace) {
  os << "$version orvane-check $end\n$timescale 1ns $end\n";
  os << "$scope module " << safeName(problem.name) << " $end\n";
  for (auto [i, signal] : llvm::enumerate(trace.signals))
    os << "$var wire " << signal.width << " " << vcdIdentifier(i) << " "
       << vcdReference(signal.name) << " $end\n";
  os << "$upscope $end\n$enddefinitions $end\n";
  const std::vector<llvm::APInt> *previous = nullptr;
  for (auto [step, values] : llvm::enumerate(trace.values)) {
    os << "#" << step << "\n";
    if (!previous)
      os << "$dumpvars\n";
    for (auto [i, signal] : llvm::enumerate(trace.signals))
      if (!previous || (*previous)[i] != values[i])
        writeVCDValue(os, signal, values[i], vcdIdentifier(i));
    if (!previous)
      os << "$end\n";
    previous = &values;
  }
  // The last step lasts one time unit, so viewers show its values.
  os << "#" << trace.values.size() << "\n";
}

/// Makes `dir` if needed and tries a file in it, so that a waveform that
/// cannot be written is found before any problem is decided; the reason
/// when it cannot.
std::string checkVCDDir(StringRef dir) {
  if (std::error_code error = llvm::sys::fs::create_directories(dir))
    return ("--vcd: cannot create " + dir + ": " + error.message()).str();
  if (!llvm::sys::fs::is_directory(dir))
    return ("--vcd: " + dir + " is not a directory").str();
  llvm::SmallString<256> probe(dir);
  llvm::sys::path::append(probe, ".orvane-check-%%%%%%");
  int fd;
  llvm::SmallString<256> path;
  if (std::error_code error = llvm::sys::fs::createUniqueFile(probe, fd, path))
    return ("--vcd: cannot write in " + dir + ": " + error.message()).str();
  llvm::sys::Process::SafelyCloseFileDescriptor(fd);
  llvm::sys::fs::remove(path);
  return "";
}

bool writeVCDFile(StringRef dir, StringRef fileName, const Problem &problem,
                  const Trace &trace) {
  llvm::SmallString<256> path(dir);
  llvm::sys::path::append(path, fileName);
  std::error_code error;
  llvm::raw_fd_ostream os(path, error, llvm::sys::fs::OF_Text);
  if (!error) {
    writeVCD(os, problem, trace);
    os.close();
    error = os.error();
  }
  if (error) {
    llvm::errs() << path
                 << ": error: cannot write the waveform: " << error.message()
                 << "\n";
    return false;
  }
  return true;
}

/// A waveform per reached cover (`NAME-cover-LABEL.vcd`) and, with
/// --keep-going, per failing assertion after the first (`NAME-LABEL.vcd`).
bool writeMoreVCDFiles(StringRef dir, const Problem &problem,
                       const Result &result, llvm::StringSet<> &taken) {
  bool ok = true;
  for (const CoverResult &cover : result.covers)
    if (!cover.trace.values.empty())
      ok &= writeVCDFile(
          dir, vcdFileName(problem.name + "-cover-" + cover.label, taken),
          problem, cover.trace);
  bool firstSkipped = false;
  for (const AssertionResult &assertion : result.assertions) {
    if (assertion.status != Status::Fail)
      continue;
    if (!firstSkipped && !result.coverMissed &&
        assertion.label == result.violated && assertion.step == result.step) {
      firstSkipped = true;
      continue;
    }
    ok &= writeVCDFile(dir,
                       vcdFileName(problem.name + "-" + assertion.label, taken),
                       problem, assertion.counterexample);
  }
  return ok;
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
    if (!enabled)
      return;
    auto line = std::make_shared<Line>();
    line->name = std::move(name);
    options.progress = [this, line](unsigned step, unsigned bound) {
      update(*line, "bmc", step, bound);
    };
    options.proofProgress = [this, line](StringRef engine, unsigned depth) {
      update(*line, engine, depth, 0);
    };
  }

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

  void update(Line &line, StringRef engine, unsigned depth, unsigned bound) {
    std::lock_guard<std::mutex> lock(mutex);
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
    auto lead =
        llvm::max_element(line.engines, [](const auto &a, const auto &b) {
          return std::get<1>(a) < std::get<1>(b);
        });
    llvm::errs() << "\r\x1b[K" << printable(line.name) << ": "
                 << describe(*lead);
    for (const auto &e : line.engines)
      if (&e != &*lead)
        llvm::errs() << ", " << describe(e);
    llvm::errs().flush();
    shown = true;
  }

  bool enabled;
  bool shown = false;
  std::chrono::steady_clock::time_point drawn;
  std::mutex mutex;
};

int fail(const llvm::Twine &message) {
  llvm::errs() << "orvane-check: error: " << message << "\n";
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
           &checkCertificateFile, &top, &witnessFile, &coverMode, &keepGoing})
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
    std::optional<std::pair<unsigned, unsigned>> spec = parseShard(shard);
    if (!spec)
      return fail("--shard takes K/N with 1 <= K <= N, not '" + shard + "'");
    std::tie(run.shard, run.shards) = *spec;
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

static int checkMain(int argc, char **argv) {
  cl::HideUnrelatedOptions(category);
  cl::SetVersionPrinter([](llvm::raw_ostream &os) {
    os << "Orvane Verif " ORVANE_VERSION " (orvane-check, on MLIR "
       << LLVM_VERSION_STRING << "; " << engineVersions() << ")\n";
  });
  // Bad options are bad input: status 2, not the parser's exit(1).
  if (!cl::ParseCommandLineOptions(argc, argv,
                                   "Decides the verification problems of a "
                                   "file\n",
                                   &llvm::errs()))
    return kExitUndecided;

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

  FailureOr<std::vector<Problem>> all = collectProblems(*module, options);
  if (failed(all))
    return kExitUndecided;
  std::vector<Problem> problems;
  for (Problem &problem : *all)
    if (!regex || matchesFilter(problem, *regex))
      problems.push_back(std::move(problem));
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
      return fail(error);

  // The problems decided at once split the run's cores between them, each
  // at least one.
  unsigned budget = cores.getNumOccurrences() ? unsigned(cores)
                                              : orvane::aig::availableCores();
  size_t atOnce = std::max<size_t>(1, std::min<size_t>(jobs, problems.size()));
  options.cores = std::max<unsigned>(1, budget / atOnce);
  options.reduceLatches = !noConstantLatches;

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
  unsigned counts[5] = {0, 0, 0, 0, 0};
  std::string certificates;
  llvm::raw_string_ostream certificateText(certificates);
  llvm::json::Array reports;
  llvm::StringSet<> vcdNames;
  bool writeFailed = false;
  orvane::report::JUnitSuite junit;
  junit.name = llvm::sys::path::filename(inputFile).str();
  for (auto [problem, future] : llvm::zip(problems, results)) {
    const Result &result = future.get();
    ++counts[static_cast<int>(result.status)];
    progress.clear();
    if (json)
      reports.push_back(toJSON(problem, result));
    else
      printText(llvm::outs(), problem, result);
    llvm::outs().flush();
    if (result.proof)
      printCertificate(certificateText, problem.name, *result.proof);
    for (const CoverResult &cover : result.covers)
      if (cover.proof)
        printCertificate(certificateText, problem.name, *cover.proof);
    for (const AssertionResult &assertion : result.assertions)
      if (assertion.proof && assertion.proof->assertion)
        printCertificate(certificateText, problem.name, *assertion.proof);
    if (!vcdDir.empty() && result.status == Status::Fail && !result.coverMissed)
      writeFailed |= !writeVCDFile(vcdDir, vcdFileName(problem.name, vcdNames),
                                   problem, result.counterexample);
    if (!vcdDir.empty())
      writeFailed |= !writeMoreVCDFiles(vcdDir, problem, result, vcdNames);
    if (!witnessFile.empty() && result.status == Status::Fail &&
        !result.coverMissed)
      writeFailed |= !writeWitnessFile(witnessFile, modelInput, result);
    if (!junitFile.empty())
      junit.cases.push_back(orvane::report::junitCase(problem, result));
  }
  if (std::string error; !junitFile.empty() && !orvane::report::writeJUnitFile(
                                                   junitFile, junit, error)) {
    llvm::errs() << "orvane-check: error: " << error << "\n";
    writeFailed = true;
  }

  unsigned proved = counts[static_cast<int>(Status::Proved)];
  unsigned passed = counts[static_cast<int>(Status::Pass)] + proved;
  unsigned failedCount = counts[static_cast<int>(Status::Fail)];
  unsigned errors = counts[static_cast<int>(Status::Error)];
  unsigned unknown = counts[static_cast<int>(Status::Unknown)];
  if (json) {
    llvm::outs() << llvm::formatv(
        "{0:2}\n", llvm::json::Value(
                       llvm::json::Object{{"problems", std::move(reports)}}));
  } else {
    llvm::outs() << passed << " passed";
    if (proved)
      llvm::outs() << " (" << proved << " proved)";
    llvm::outs() << ", " << failedCount << " failed";
    if (errors)
      llvm::outs() << ", " << errors << " errors";
    if (unknown)
      llvm::outs() << ", " << unknown << " unknown";
    llvm::outs() << "\n";
  }
  if (!certificateFile.empty()) {
    std::error_code error;
    llvm::raw_fd_ostream os(certificateFile, error, llvm::sys::fs::OF_Text);
    if (!error) {
      os << certificates;
      os.close();
      error = os.error();
    }
    if (error) {
      llvm::errs() << certificateFile
                   << ": error: cannot write the certificates: "
                   << error.message() << "\n";
      writeFailed = true;
    }
  }
  if (failedCount)
    return 1;
  return errors || unknown || writeFailed ? kExitUndecided : 0;
}

int main(int argc, char **argv) {
  // An interrupt during start-up waits for the thread that takes it.
  orvane::process::holdInterrupts();
  llvm::InitLLVM initLLVM(argc, argv);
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
