//===- ProjectRun.cpp - Runs the tasks of a project file ------------------===//
//
// Each task gets a directory beside the project file: `src/` with the
// project's files, as the script expects to find them, the design Yosys
// prepared from the script, and what this tool reports on it (log, JSON,
// waveforms, status). The design is decided by a run of this program of its
// own, so that one task's memory or crash stays with it, and tasks run in
// parallel as processes.
//
// The project file chooses what is read and how it is decided; it never
// chooses where anything is written: file names stay below the task's
// directory, and sources within the project's tree unless named by an
// absolute path.
//
//===----------------------------------------------------------------------===//
#include "ProjectRun.h"
#include "Files.h"

#include "btor2/BTOR2.h"
#include "frontend/ProjectFile.h"
#include "frontend/SVA.h"
#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "report/JUnit.h"
#include "seq/SeqDialect.h"
#include "support/Process.h"
#include "verif/VerifDialect.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/ThreadPool.h"
#include "llvm/Support/Threading.h"
#include "llvm/Support/raw_ostream.h"

#include <chrono>

using namespace llvm;
using namespace orvane;
using namespace orvane::frontend;
using orvane::check::inDir;
using orvane::check::ProjectRunOptions;

namespace {

// Returned by runProject for a project that cannot be read or parsed, a wrong choice of tasks, a
// task directory that cannot be replaced, and a JUnit file that cannot be written. Code 1 is left
// for tasks that ran and did not meet what was expected.
constexpr int kExitBadProject = 2;

// Starts as ERROR, so that an early return of runTask only has to set `reason`; the status changes
// once the problems are decided or an interrupt is seen.
struct TaskOutcome {
  /// PASS, FAIL, UNKNOWN or ERROR.
  std::string status = "ERROR";
  /// Why the task is an error before any problem was decided.
  std::string reason;
  double seconds = 0;
  report::JUnitSuite suite;
};

// `expect` is a set of bits, so a task may accept several outcomes: with ExpectPass and
// ExpectUnknown both set, PASS and UNKNOWN meet it and FAIL does not. A status outside the four
// words meets nothing.
bool met(StringRef status, unsigned expect) {
  return (status == "PASS" && (expect & ExpectPass)) ||
         (status == "FAIL" && (expect & ExpectFail)) ||
         (status == "UNKNOWN" && (expect & ExpectUnknown)) ||
         (status == "ERROR" && (expect & ExpectError));
}

// The word runChecker passes after `--engine`; the portfolio is spelled `auto` there. The switch
// has no default, so that the compiler can warn about an enumerator added without a word.
StringRef engineWord(TaskEngine engine) {
  switch (engine) {
  case TaskEngine::BMC:
    return "bmc";
  case TaskEngine::KInduction:
    return "kind";
  case TaskEngine::PDR:
    return "pdr";
  case TaskEngine::Portfolio:
    return "auto";
  }
  llvm_unreachable("unknown engine");
}

bool writeFile(StringRef path, StringRef text, std::string &error) {
  // A bare file name has an empty parent, and then there is no directory to make.
  StringRef parent = sys::path::parent_path(path);
  if (std::error_code ec = parent.empty()
                               ? std::error_code()
                               : sys::fs::create_directories(parent)) {
    error =
        "cannot create the directory of " + path.str() + ": " + ec.message();
    return false;
  }
  return check::writeText(path, text, error);
}

/// Copies the project's files beside the script.
bool copyFiles(const ProjectTask &task, StringRef projectDir, StringRef src,
               std::string &error) {
  // Resolved once, because the containment test below compares real paths. With an unresolved
  // directory, a project reached through a link would have its own files refused.
  SmallString<256> projectReal;
  if (std::error_code ec = sys::fs::real_path(projectDir, projectReal)) {
    error = "cannot find the project's directory: " + ec.message();
    return false;
  }
  for (const ProjectFileCopy &copy : task.files) {
    bool absolute = sys::path::is_absolute(copy.source);
    std::string source =
        absolute ? copy.source : inDir(projectReal, copy.source);
    // Links and `..` are gone from `real` before it is compared. The test for a separator after
    // the prefix matters: below /work/p the file /work/p/a.v is accepted, while /work/p2/a.v
    // starts with the same text and is refused. The project's directory itself gets through this
    // test and is then refused as no regular file.
    SmallString<256> real;
    if (std::error_code ec = sys::fs::real_path(source, real)) {
      error = "line " + std::to_string(copy.line) + ": cannot find '" +
              copy.source + "': " + ec.message();
      return false;
    }
    // A link inside the tree may point out of it.
    if (!absolute && !(StringRef(real).starts_with(projectReal) &&
                       (real.size() == projectReal.size() ||
                        sys::path::is_separator(real[projectReal.size()])))) {
      error = "line " + std::to_string(copy.line) + ": '" + copy.source +
              "' leads out of the project's directory (name it by its "
              "absolute path)";
      return false;
    }
    if (!sys::fs::is_regular_file(real)) {
      error = "line " + std::to_string(copy.line) + ": '" + copy.source +
              "' is not a file";
      return false;
    }
    // A destination may name subdirectories of `src`, which are made as needed.
    std::string target = inDir(src, copy.destination);
    if (std::error_code ec =
            sys::fs::create_directories(sys::path::parent_path(target))) {
      error = "cannot create the directory of " + target + ": " + ec.message();
      return false;
    }
    // The resolved path is copied, the same one the checks above looked at, and not the name as
    // the project spells it.
    if (std::error_code ec = sys::fs::copy_file(real, target)) {
      error = "cannot copy '" + copy.source + "': " + ec.message();
      return false;
    }
  }
  // Written after the copies, so an inline file replaces a copied file of the same name.
  for (const InlineFile &file : task.inlineFiles)
    if (!writeFile(inDir(src, file.name), file.text, error))
      return false;
  return true;
}

/// The task's status from its problems' statuses: a failure first, then
/// an error, then an undecided problem.
std::string statusOf(ArrayRef<std::string> statuses) {
  // A failure returns at once, so its place in the list does not matter. Any word other than pass,
  // proved or unknown counts as an error: pass and unknown give UNKNOWN, and adding a word not
  // known here gives ERROR. An empty list gives PASS, which is why runChecker must refuse a run
  // that stopped before deciding anything.
  bool error = false, unknown = false;
  for (StringRef status : statuses) {
    if (status == "fail")
      return "FAIL";
    error |= !is_contained({"pass", "proved", "unknown"}, status);
    unknown |= status == "unknown";
  }
  return error ? "ERROR" : unknown ? "UNKNOWN" : "PASS";
}

/// Decides `design` with a run of this program: the problems of its JSON
/// report in `report`, or none with `reason` set; with `coverLines`, per
/// problem its covers as the report words them.
std::optional<std::vector<report::JUnitCase>>
runChecker(const ProjectTask &task, StringRef dir, StringRef design,
           StringRef report, const ProjectRunOptions &options,
           std::string &reason, raw_ostream &log,
           std::vector<std::vector<std::string>> *coverLines = nullptr) {
  std::string errors = (report + ".err").str();
  process::Command command;
  command.program = options.self;
  // The argument list starts with the program itself, as argv does.
  command.args = {options.self, design.str()};
  // The design that Yosys prepared is imported under this name.
  if (sys::path::extension(design) == ".mlir")
    command.args.insert(command.args.end(), {"--module", "design"});
  command.args.insert(command.args.end(),
                      {"--json", "--engine", engineWord(task.engine).str(),
                       "--vcd", inDir(dir, "vcd"), "--memory-limit",
                       std::to_string(options.memoryLimitMB)});
  // The mode also decides the bound: a Prove task gets `--prove` and no depth, while the others,
  // Cover included, get the task's depth.
  if (task.mode == TaskMode::Cover)
    command.args.push_back("--cover");
  if (task.mode == TaskMode::Prove)
    command.args.push_back("--prove");
  else
    command.args.insert(command.args.end(),
                        {"--depth", std::to_string(task.depth)});
  // Without a positive timeout the option is left out altogether, rather than passed as zero.
  if (task.timeoutSeconds > 0)
    command.args.insert(command.args.end(),
                        {"--timeout", formatv("{0}", task.timeoutSeconds)});
  // The JSON and the messages go to separate files, so that a message cannot end up inside the
  // text that is parsed below.
  command.outputFile = report.str();
  command.errorFile = errors;
  process::Outcome ran = process::run(command);
  // Asked before the child's outcome is looked at: a child ended by the same interrupt would
  // otherwise be reported as a crash of the checker.
  if (process::interrupted()) {
    reason = "interrupted";
    return std::nullopt;
  }
  // The messages are logged before the outcome is judged, so that those of a crashed run are kept
  // too. An empty file is removed; one with text stays beside the report.
  if (auto text = MemoryBuffer::getFile(errors)) {
    log << (*text)->getBuffer();
    if (!(*text)->getBufferSize())
      sys::fs::remove(errors);
  }
  // Exit codes 0 to 2 go on to the report, which alone decides the problems' statuses. For a child
  // ended by a signal, `status` holds the signal's number.
  if (ran.end != process::Outcome::End::Exited || ran.status < 0 ||
      ran.status > 2) {
    reason = ran.end == process::Outcome::End::Signaled
                 ? "the checker ended by signal " + std::to_string(ran.status)
                 : "the checker did not finish: " + ran.message;
    return std::nullopt;
  }
  // An unreadable file, text that is no JSON, a root that is no object and a root without a
  // `problems` array all end as a null `problems`, and so share one message.
  std::optional<json::Value> parsed = check::readJSON(report);
  const json::Object *root = parsed ? parsed->getAsObject() : nullptr;
  const json::Array *problems = root ? root->getArray("problems") : nullptr;
  if (!problems) {
    reason = "the checker wrote no report (see " + errors + ")";
    return std::nullopt;
  }
  // A run that stopped before deciding anything says why; its empty list
  // of problems is no pass.
  if (const json::Object *error = root->getObject("error")) {
    reason = error->getString("message").value_or("the checker failed").str();
    return std::nullopt;
  }
  std::vector<report::JUnitCase> cases;
  for (const json::Value &value : *problems) {
    const json::Object *problem = value.getAsObject();
    report::JUnitCase test;
    std::vector<std::string> covers;
    if (problem) {
      test.name = problem->getString("name").value_or("").str();
      // A problem without a status becomes an error, so that an incomplete entry cannot count as a
      // pass.
      test.status = problem->getString("status").value_or("error").str();
      test.violated = problem->getString("violated").value_or("").str();
      // An absent step stays unset, and then neither the log nor the JSON summary mentions one.
      if (std::optional<int64_t> step = problem->getInteger("step"))
        test.step = unsigned(*step);
      test.message = problem->getString("message").value_or("").str();
      test.seconds = problem->getNumber("seconds").value_or(0);
      // The notes as the plain Verilog route words them on its verdict line.
      std::string notes;
      if (std::optional<StringRef> note = problem->getString("note")) {
        // The words go in right after the prefix, before whatever follows it: "nothing to check
        // (x)" becomes "nothing to check: no assertion (x)".
        notes = note->str();
        if (StringRef(notes).starts_with("nothing to check"))
          notes.insert(strlen("nothing to check"), ": no assertion");
      }
      // Joined to an earlier note with a semicolon: a note "a" and a vacuous step of 3 give "a;
      // vacuous: no run satisfies the assumptions beyond step 3". The message below takes up the
      // notes in the same way.
      if (std::optional<int64_t> step = problem->getInteger("vacuous_step"))
        notes += (notes.empty() ? "" : "; ") +
                 ("vacuous: no run satisfies the assumptions beyond step " +
                  Twine(*step))
                     .str();
      if (!notes.empty())
        test.message += (test.message.empty() ? "" : "; ") + notes;
      if (const json::Array *found = problem->getArray("covers"))
        for (const json::Value &entry : *found) {
          const json::Object *cover = entry.getAsObject();
          if (!cover)
            continue;
          // The order of the tests decides the wording: an undecided cover is called that whatever
          // its other fields say, and `searched` counts only when the cover was neither reached
          // nor proved unreachable. For the label c, a `searched` of 20 gives "cover c not reached
          // in 20 steps", and 0 means that the run ended before its search. With none of these
          // fields the cover is plainly unreachable.
          std::string line =
              "cover " + cover->getString("label").value_or("").str();
          if (cover->getString("status") == "undecided")
            line += " undecided";
          else if (cover->getBoolean("reached").value_or(false))
            line += " reached at step " +
                    std::to_string(cover->getInteger("step").value_or(0));
          else if (cover->getBoolean("proved").value_or(false))
            line += " unreachable (proved)";
          else if (std::optional<int64_t> searched =
                       cover->getInteger("searched"))
            line += *searched == 0 ? std::string(" not searched before the run "
                                                 "ended")
                                   : " not reached in " +
                                         std::to_string(*searched) + " steps";
          else
            line += " unreachable";
          covers.push_back(std::move(line));
        }
    } else {
      // Kept as a case of its own instead of being skipped; otherwise the remaining problems could
      // make the task pass.
      test.status = "error";
      test.message = "the checker's report has a problem that is no object";
    }
    // The cases and the cover lists grow in step, with an empty list for a problem without covers,
    // because runTask pairs the two by position.
    cases.push_back(std::move(test));
    if (coverLines)
      coverLines->push_back(std::move(covers));
  }
  return cases;
}

// The status words are lower case in the report and upper case in the log: a failed problem p that
// took 1.5 seconds starts with "FAIL p 1.500s". The indented line below names the violated
// property only when there is no message to show instead.
void logCase(raw_ostream &log, const report::JUnitCase &test) {
  log << StringRef(test.status).upper() << " " << test.name << " "
      << format("%.3fs", test.seconds) << "\n";
  // A cover not reached says so in its message.
  if (test.status == "fail" && test.message.empty()) {
    log << "  violated: " << test.violated;
    if (test.step)
      log << " at step " << *test.step;
    log << "\n";
  }
  if (!test.message.empty())
    log << "  " << test.message << "\n";
}

/// The design Yosys prepared as IR, its covers and the labels of its
/// assertions as the Verilog route has them; empty with `error` set when
/// the import fails, at the Verilog source Yosys made the fault from.
std::string importDesign(const btor2::YosysDesign &design, StringRef btorPath,
                         std::string &error) {
  mlir::DialectRegistry registry;
  registry
      .insert<mlir::arith::ArithDialect, mlir::func::FuncDialect, hw::HWDialect,
              seq::SeqDialect, ltl::LTLDialect, verif::VerifDialect>();
  // Each call has a context of its own, so tasks on different pool threads share no IR. The
  // parallelism is between tasks, and without threads inside the context the handler below can set
  // `error` without a lock.
  mlir::MLIRContext context(registry, mlir::MLIRContext::Threading::DISABLED);
  // The operations of a dialect can be created only once it is loaded, so the registered ones are
  // loaded before the import builds anything.
  context.loadAllAvailableDialects();
  context.printOpOnDiagnostic(false);
  // Keeps the first diagnostic and swallows the later ones. Returning success marks a diagnostic
  // as handled, so that it is not also printed to standard error, where the output of parallel
  // tasks would mix.
  mlir::ScopedDiagnosticHandler handler(
      &context, [&](mlir::Diagnostic &diagnostic) {
        if (!error.empty())
          return mlir::success();
        std::string where;
        // The location is a line of the BTOR2 text, which means little to the user; it is mapped
        // back to the Verilog source where that is possible. Any other kind of location leaves the
        // message without a place.
        if (auto loc = dyn_cast<mlir::FileLineColLoc>(diagnostic.getLocation()))
          where = btor2::verilogLocation(design.btor2, loc.getLine(), "");
        error =
            (where.empty() ? "" : where + ": ") +
            "the Verilog route cannot read what Yosys wrote for this design "
            "(a limit of the route, not of the design): " +
            diagnostic.str();
        return mlir::success();
      });
  btor2::ImportOptions import;
  import.name = "design";
  import.covers = design.covers;
  import.labels = design.labels;
  mlir::OwningOpRef<mlir::ModuleOp> module =
      btor2::importBTOR2(design.btor2, btorPath, &context, import);
  if (!module || mlir::failed(mlir::verify(*module))) {
    if (error.empty())
      error = "the design Yosys wrote cannot be imported";
    return "";
  }
  if (!design.statements.empty()) {
    std::string where;
    // The statements change a module that was already verified, so it is verified again. The place
    // of a fault comes back apart from its message and is put in front of it below.
    if (failed(frontend::sva::addStatements(*module, design.statements, "",
                                            design.top, error, where)) ||
        mlir::failed(mlir::verify(*module))) {
      if (error.empty())
        error = "the concurrent assertions cannot be built";
      if (!where.empty())
        error = where + ": " + error;
      return "";
    }
  }
  std::string text;
  raw_string_ostream os(text);
  // With its locations, which name the registers in traces.
  module->print(os, mlir::OpPrintingFlags().enableDebugInfo());
  return text;
}

/// The first entry of a task directory that a run does not write; empty
/// when there is none.
std::string notOurs(StringRef dir) {
  // Links are not followed, so an entry is judged by its own name in the directory.
  std::error_code ec;
  for (sys::fs::directory_iterator it(dir, ec, /*follow_symlinks=*/false), end;
       it != end && !ec; it.increment(ec)) {
    StringRef name = sys::path::filename(it->path());
    // This list has to keep up with what runTask and the checker it starts write at the top of a
    // task's directory. An output whose name is missing here would make the next run refuse to
    // replace the directory.
    if (!is_contained({"src", "design.btor2", "design.mlir", "report.json",
                       "report.json.err", "vcd", "covers", "logfile.txt",
                       "status", "yosys.log"},
                      name))
      return name.str();
  }
  // A directory that cannot be listed to its end counts as holding something foreign: the answer
  // need only be non-empty for runProject to leave it alone.
  return ec ? "?" : "";
}

/// A task's line of the summary as JSON: its status, what was expected
/// and whether it was met, and its problems.
json::Object taskJSON(const ProjectTask &task, const TaskOutcome &outcome,
                      bool ok) {
  // Reads the suite's name and cases, so runProject must have set the name already and must not
  // have moved the suite away yet.
  json::Array problems;
  for (const report::JUnitCase &test : outcome.suite.cases) {
    json::Object problem{{"name", test.name},
                         {"status", test.status},
                         {"seconds", test.seconds}};
    // Only a failure carries the violated property and the step; other statuses leave out both
    // keys.
    if (test.status == "fail") {
      problem["violated"] = test.violated;
      if (test.step)
        problem["step"] = *test.step;
    }
    if (!test.message.empty())
      problem["message"] = test.message;
    problems.push_back(std::move(problem));
  }
  json::Object object{{"name", outcome.suite.name},
                      {"status", outcome.status},
                      {"expected", expectedText(task.expect)},
                      {"met", ok},
                      {"seconds", outcome.seconds},
                      {"problems", std::move(problems)}};
  if (!outcome.reason.empty())
    object["reason"] = outcome.reason;
  return object;
}

/// Runs one task in `dir`, which does not exist yet.
TaskOutcome runTask(const ProjectTask &task, StringRef projectDir,
                    StringRef dir, const ProjectRunOptions &options) {
  auto start = std::chrono::steady_clock::now();
  TaskOutcome outcome;
  std::string logText;
  // The log is gathered in memory and written by `finish`, so the messages of parallel tasks do
  // not mix.
  raw_string_ostream log(logText);
  for (const std::string &note : task.notes)
    log << "note: " << note << "\n";
  std::string src = inDir(dir, "src");
  // Every return of runTask goes through here, whether the task was decided or not, so that the
  // time, the log and the status file are there in each case. It hands back a copy of `outcome`,
  // which it changes in place first.
  auto finish = [&] {
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    // An interrupt leaves the task undecided, not at fault.
    if (process::interrupted() && outcome.status == "ERROR") {
      outcome.status = "UNKNOWN";
      outcome.reason = "interrupted";
    }
    // A task that stopped early has no problems, so its reason becomes a case of its own; without
    // it the JUnit suite would be empty and look like nothing went wrong.
    if (!outcome.reason.empty()) {
      log << (outcome.status == "UNKNOWN" ? "" : "error: ") << outcome.reason
          << "\n";
      report::JUnitCase test;
      test.name = task.name.empty() ? "design" : task.name;
      test.status = outcome.status == "UNKNOWN" ? "unknown" : "error";
      test.message = outcome.reason;
      test.seconds = outcome.seconds;
      outcome.suite.cases.push_back(std::move(test));
    }
    log << outcome.status << " (expected " << expectedText(task.expect)
        << (met(outcome.status, task.expect) ? "" : ", not met") << ") "
        << format("%.3f", outcome.seconds) << " s\n";
    // writeFile makes the directory if needed, so this also works for a task interrupted before
    // `src` was made. The status file holds one line such as "PASS 1.250". If either file cannot
    // be written, even a passed task ends as ERROR, and the reason then shows only in the summary.
    std::string error;
    if (!writeFile(inDir(dir, "logfile.txt"), logText, error) ||
        !writeFile(inDir(dir, "status"),
                   (outcome.status + " " +
                    formatv("{0:f3}", outcome.seconds).str() + "\n"),
                   error)) {
      outcome.status = "ERROR";
      outcome.reason = error;
    }
    return outcome;
  };
  std::string error;
  // Tasks still queued when the interrupt arrives end here without starting any work, and `finish`
  // turns their initial ERROR into UNKNOWN.
  if (process::interrupted())
    return finish();
  if (std::error_code ec = sys::fs::create_directories(src)) {
    outcome.reason = "cannot create " + src + ": " + ec.message();
    return finish();
  }
  if (!copyFiles(task, projectDir, src, error)) {
    outcome.reason = error;
    return finish();
  }
  btor2::YosysOptions yosys;
  yosys.readCommands = task.script;
  // The script names its files relative to `src`, where copyFiles has just put them.
  yosys.directory = src;
  yosys.logFile = inDir(dir, "yosys.log");
  std::string where;
  FailureOr<btor2::YosysDesign> prepared =
      btor2::verilogToBTOR2("", yosys, error, where);
  if (failed(prepared)) {
    // The script, not an option, names the top here.
    StringRef advice = ": name one with --top";
    // Only an error that ends in exactly this advice is reworded; others pass unchanged. The text
    // must therefore stay the same as the one verilogToBTOR2 writes.
    if (StringRef(error).ends_with(advice))
      error.replace(error.size() - advice.size(), advice.size(),
                    ": name one with 'prep -top' in the script");
    outcome.reason = where.empty() ? error : where + ": " + error;
    return finish();
  }
  std::string btorPath = inDir(dir, "design.btor2"),
              design = inDir(dir, "design.mlir");
  // An empty text stands for failure, with `error` saying why. The design reaches the checker's
  // process as a file, and its .mlir extension is what makes runChecker ask for the module
  // `design`, the name the import gave it.
  std::string text = importDesign(*prepared, btorPath, error);
  if (text.empty() || !writeFile(design, text, error)) {
    outcome.reason = error;
    return finish();
  }
  log << "read the design: " << design << "\n";
  std::vector<std::vector<std::string>> coverLines;
  // A failed run sets the reason directly and leaves the status at ERROR, so there is nothing more
  // to do than finish.
  std::optional<std::vector<report::JUnitCase>> cases =
      runChecker(task, dir, design, inDir(dir, "report.json"), options,
                 outcome.reason, log, &coverLines);
  if (!cases)
    return finish();
  std::vector<std::string> statuses;
  for (auto [test, covers] : zip(*cases, coverLines)) {
    logCase(log, test);
    for (const std::string &cover : covers)
      log << "  " << cover << "\n";
    // Copied before the next line moves the case into the suite.
    statuses.push_back(test.status);
    outcome.suite.cases.push_back(std::move(test));
  }
  outcome.status = statusOf(statuses);
  return finish();
}

} // namespace

// Works in stages: parse the project, select its tasks, check every task directory, remove the old
// ones, run the tasks, then report. Whatever can be refused in the project or its directories is
// refused before the first removal, so a rejected call leaves earlier results as they were.
int orvane::check::runProject(StringRef path, ArrayRef<std::string> taskNames,
                              const ProjectRunOptions &options) {
  // Tells both standard error and the caller's callback, if there is one, and yields the exit
  // code, so that a caller can simply return its result.
  auto bad = [&](const Twine &where, const Twine &message) {
    std::string place = where.str(), text = message.str();
    errs() << place << ": error: " << text << "\n";
    if (options.onError)
      options.onError(place, text);
    return kExitBadProject;
  };
  auto buffer = MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!buffer) {
    return bad(path, "cannot read the file: " + buffer.getError().message());
  }
  ProjectError projectError;
  std::optional<Project> project =
      parseProject((*buffer)->getBuffer(), projectError);
  if (!project) {
    // A line of zero means that the error belongs to no single line, and then only the path is
    // named.
    return bad(projectError.line ? (path + ":" + Twine(projectError.line)).str()
                                 : path.str(),
               projectError.message);
  }
  std::string error;
  // The tasks are pointers into `project`, which must therefore stay alive and unchanged until the
  // pool is done.
  std::optional<std::vector<const ProjectTask *>> tasks =
      selectTasks(*project, taskNames, error);
  if (!tasks) {
    return bad(path, error);
  }

  // A project file named without a directory has an empty parent path, which stands for the
  // current directory.
  SmallString<256> projectDir(sys::path::parent_path(path));
  if (projectDir.empty())
    projectDir = ".";
  // A task root moves only the results; relative sources are still looked up beside the project
  // file.
  StringRef taskRoot = options.taskRoot.empty() ? StringRef(projectDir)
                                                : StringRef(options.taskRoot);
  StringRef stem = sys::path::stem(path);
  std::vector<std::string> dirs, replaced;
  for (const ProjectTask *task : *tasks) {
    // For cpu.proj the task `fast` gets the directory cpu_fast, and a project's unnamed task gets
    // plain cpu.
    std::string dir =
        inDir(taskRoot, task->name.empty() ? stem.str()
                                           : (stem + "_" + task->name).str());
    // Only a directory a run may have left is replaced, never what a link
    // points to, nor a directory of the user's that happens to have the
    // name.
    sys::fs::file_status status;
    // The name is looked at without following a link, so a link counts as existing even if its
    // target is gone, and is refused below as no directory. A name that does not exist makes the
    // call fail and needs no further checks.
    if (!sys::fs::status(dir, status, /*follow=*/false) &&
        sys::fs::exists(status)) {
      if (!options.replace) {
        return bad(dir, "exists; give -f to replace it");
      }
      if (!sys::fs::is_directory(status)) {
        return bad(dir, "is not a directory: not replaced");
      }
      if (std::string stranger = notOurs(dir); !stranger.empty()) {
        return bad(dir, "holds '" + stranger +
                            "', which a run does not write: not replaced");
      }
      replaced.push_back(dir);
    }
    dirs.push_back(std::move(dir));
  }
  // Nothing is removed before every directory is known to be replaceable.
  for (const std::string &dir : replaced)
    if (std::error_code ec = sys::fs::remove_directories(dir)) {
      return bad(dir, "cannot remove it: " + ec.message());
    }

  // Sized before the pool starts: each job writes only its own element, so the threads need no
  // lock and the vector must not grow meanwhile.
  std::vector<TaskOutcome> outcomes(tasks->size());
  {
    DefaultThreadPool pool(hardware_concurrency(options.jobs));
    // The index is captured by value because the loop goes on while jobs wait; the rest is
    // captured by reference and outlives the wait below.
    for (size_t i = 0; i < tasks->size(); ++i)
      pool.async([&, i] {
        outcomes[i] = runTask(*(*tasks)[i], projectDir, dirs[i], options);
      });
    pool.wait();
  }

  unsigned metCount = 0;
  std::vector<report::JUnitSuite> suites;
  json::Array taskReports;
  // The report follows the order of the selection, not the order in which tasks finished. The
  // names bind to the elements themselves, so setting the suite's fields changes `outcomes`.
  for (auto [task, outcome, dir] : zip(*tasks, outcomes, dirs)) {
    bool ok = met(outcome.status, task->expect);
    metCount += ok;
    // Set here because a task does not know its directory's role in the report; the JSON summary
    // and the JUnit suite both use this name.
    outcome.suite.name = sys::path::filename(dir).str();
    outcome.suite.seconds = outcome.seconds;
    // In JSON mode the text lines are skipped, so that standard output holds a single JSON
    // document. The suite is moved only after taskJSON has read it.
    if (options.json) {
      taskReports.push_back(taskJSON(*task, outcome, ok));
      suites.push_back(std::move(outcome.suite));
      continue;
    }
    outs() << outcome.status << " "
           << (task->name.empty() ? stem.str() : task->name) << " (expected "
           << expectedText(task->expect) << (ok ? "" : ", not met") << ") "
           << format("%.3f", outcome.seconds) << " s\n";
    for (const std::string &note : task->notes)
      outs() << "  note: " << note << "\n";
    if (!outcome.reason.empty())
      outs() << "  " << outcome.reason << "\n";
    suites.push_back(std::move(outcome.suite));
  }
  if (options.json)
    outs() << formatv("{0:2}\n", json::Value(json::Object{
                                     {"tasks", std::move(taskReports)}}));
  else
    outs() << metCount << " of " << tasks->size()
           << " tasks met their expected status\n";
  if (!options.junitFile.empty()) {
    // Written after the summary, so the results are still shown when this fails; the failure then
    // overrides the tasks' own exit code.
    if (!report::writeJUnitFile(options.junitFile, suites, error)) {
      errs() << "orvane-check: error: " << error << "\n";
      return kExitBadProject;
    }
  }
  // Success means that expectations were met, not that everything passed: a task that was expected
  // to fail and did so counts towards 0.
  return metCount == tasks->size() ? 0 : 1;
}
