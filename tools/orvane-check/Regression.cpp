//===- Regression.cpp - Runs and merges the shards of a regression --------===//
//
// Each item is decided by a run of its own of this program (or, for an
// AIGER model, of the AIGER checker beside it), so that one item's crash or
// memory stays with it; its report and standard error go to the item's
// directory under the results directory, and its result is journalled in
// the shard's results file at once. Items are run in parallel as
// processes.
//
//===----------------------------------------------------------------------===//
#include "Regression.h"
#include "Files.h"

#include "report/JUnit.h"
#include "report/Regression.h"
#include "support/Process.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Regex.h"
#include "llvm/Support/ThreadPool.h"
#include "llvm/Support/Threading.h"
#include "llvm/Support/raw_ostream.h"

#include <chrono>
#include <mutex>

using namespace llvm;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through a macro and Clang through __has_feature. The feature test
// sits in a nested #if because a preprocessor without __has_feature could not parse a condition
// that uses it. The result is read in one place, where runItem decides on an address space limit.
static constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
static constexpr bool kAddressSanitizer = true;
#else
static constexpr bool kAddressSanitizer = false;
#endif
#else
static constexpr bool kAddressSanitizer = false;
#endif
using namespace orvane;
using namespace orvane::report;
using orvane::check::inDir;
using orvane::check::readJSON;
using orvane::check::RegressionRunOptions;
using orvane::check::writeText;

namespace {

// Shared by setup errors, interrupted items and shards that end with errors or unknowns, while 1
// is kept for a real failure.
constexpr int kExitUndecided = 2;

// Returns the status as well as printing, so that a caller can report and leave in one statement.
int fail(const Twine &message) {
  errs() << "orvane-check: error: " << message << "\n";
  return kExitUndecided;
}

/// The start of what a run wrote on standard error, on one line.
std::string errorExcerpt(StringRef path) {
  // A file that cannot be read and an empty one give the same empty excerpt, which callers take to
  // mean that nothing was said.
  auto text = MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!text || !(*text)->getBufferSize())
    return "";
  StringRef all = StringRef((*text)->getBuffer()).trim();
  std::string line;
  // Newlines become spaces because the excerpt ends up inside one-line messages. The cut is made
  // after trimming, so 400 characters are kept whole and 401 become the first 400 followed by
  // "...".
  for (char c : all.take_front(400))
    line += c == '\n' ? ' ' : c;
  if (all.size() > 400)
    line += "...";
  return line;
}

/// A project run's tasks as the item's problems: a task passes when it met
/// its expected status, whatever that was.
json::Array taskProblems(const json::Array &tasks) {
  // Entries that are not objects are skipped. Absent fields fall back to values that count against
  // the task: status "ERROR", expected "pass" and not met.
  json::Array problems;
  for (const json::Value &value : tasks) {
    const json::Object *task = value.getAsObject();
    if (!task)
      continue;
    StringRef status = task->getString("status").value_or("ERROR");
    StringRef expected = task->getString("expected").value_or("pass");
    bool met = task->getBoolean("met").value_or(false);
    json::Object problem{{"name", task->getString("name").value_or("").str()},
                         {"kind", "task"},
                         {"task_status", status.str()},
                         {"expected", expected.str()},
                         {"seconds", task->getNumber("seconds").value_or(0)}};
    // Meeting the expectation outranks the status itself. A task with status FAIL that was
    // expected to fail becomes "pass", an unmet TIMEOUT becomes "timeout", and an unmet PASS is
    // turned into "fail" below.
    std::string mine = met ? "pass" : status.lower();
    // A task that passed where a failure was expected fails.
    if (!met && mine == "pass")
      mine = "fail";
    problem["status"] = mine;
    // Reads for example "PASS where fail is expected", with the task's reason after a colon if it
    // has one. The pieces are joined and copied by str() within this one expression, while the
    // temporaries are still alive.
    if (!met)
      problem["message"] =
          (status + " where " + expected + " is expected" +
           (task->getString("reason") ? ": " + *task->getString("reason") : ""))
              .str();
    // The task's own problems are copied one level down, so the item's list keeps one entry per
    // task.
    if (const json::Array *inner = task->getArray("problems"))
      problem["problems"] = json::Array(*inner);
    problems.push_back(std::move(problem));
  }
  return problems;
}

/// The AIGER checker's verdict line as the item's one problem.
json::Object aigerProblem(StringRef name, StringRef output, int &exit) {
  // Only the first line of the output counts, and its first word must match exactly. The exit
  // parameter is set on each branch: 0 for safe, 1 for unsafe, 2 for the rest, including empty
  // output, which becomes an error with an empty message.
  StringRef line = output.split('\n').first.trim();
  StringRef verdict = line.split(' ').first;
  json::Object problem{{"name", name.str()}, {"kind", "aiger"}};
  if (verdict == "safe") {
    problem["status"] = "proved";
    exit = 0;
  } else if (verdict == "unsafe") {
    problem["status"] = "fail";
    unsigned step;
    // The step is optional. From "unsafe fails at step 12" the digits after the phrase give 12.
    // consumeInteger returns true when it finds no number, hence the negation, and then the field
    // is left out.
    size_t at = line.find("fails at step ");
    if (at != StringRef::npos &&
        !line.substr(at + strlen("fails at step ")).consumeInteger(10, step))
      problem["step"] = step;
    problem["violated"] = "bad";
    exit = 1;
  } else {
    problem["status"] = verdict == "unknown" ? "unknown" : "error";
    problem["message"] = line.str();
    exit = 2;
  }
  return problem;
}

/// `--name=value` as the AIGER checker takes it: two arguments.
void splitOption(StringRef arg, std::vector<std::string> &args) {
  // The split is at the first equals sign, so "--a=b=c" gives "--a" and "b=c". The second test
  // tells "--a=", which passes an empty value, from "--a", which passes none.
  auto [name, value] = arg.split('=');
  args.push_back(name.str());
  if (arg.contains('='))
    args.push_back(value.str());
}

// Runs one item from start to end and blocks its pool thread meanwhile. It touches only its own
// directory and its own result, so several calls may run at once as long as their directories
// differ. Each return goes through finish, which stamps the elapsed time. The early returns for a
// directory or process that failed set only a message and leave status and exit at their initial
// values.
ItemResult runItem(const RegressionItem &item, unsigned index,
                   StringRef listDir, StringRef itemDir,
                   const RegressionRunOptions &options) {
  ItemResult result;
  result.index = index;
  auto start = std::chrono::steady_clock::now();
  auto finish = [&] {
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    return result;
  };
  // What an earlier run left in the item's directory is of no use to this
  // one, and a project run refuses task directories it did not write.
  sys::fs::remove_directories(itemDir);
  if (std::error_code ec = sys::fs::create_directories(itemDir)) {
    result.message = "cannot create " + itemDir.str() + ": " + ec.message();
    return finish();
  }
  // Relative paths are taken from the list's directory, not the working directory, so a list gives
  // the same items wherever the program is started.
  SmallString<256> path(item.path);
  if (!sys::path::is_absolute(path)) {
    path = listDir;
    sys::path::append(path, item.path);
  }
  double timeout = item.timeoutSeconds.value_or(options.timeoutSeconds);
  // The item's limit wins over the one for the whole run. An explicit 0 is still a value and
  // differs from no limit given: for an AIGER item it turns the address space limit off, while an
  // absent one means 4096 MB.
  std::optional<unsigned> memory =
      item.memoryLimitMB ? item.memoryLimitMB : options.memoryLimitMB;
  std::string report = inDir(itemDir, "report.json");
  std::string errors = inDir(itemDir, "stderr.txt");

  process::Command command;
  command.outputFile = report;
  command.errorFile = errors;
  if (item.kind == ItemKind::AIGER) {
    // The AIGER checker is looked up in the directory of this program, so options.self must carry
    // a path that leads there.
    command.program =
        inDir(sys::path::parent_path(options.self), "orvane-aig-check");
    command.args = {command.program};
    // The item's own timeout option is dropped here because the effective timeout is appended
    // below. Otherwise the option could be given twice.
    for (const std::string &arg : item.args)
      if (!StringRef(arg).starts_with("--timeout"))
        splitOption(arg, command.args);
    if (timeout > 0)
      command.args.insert(command.args.end(),
                          {"--timeout", formatv("{0}", timeout).str()});
    command.args.push_back(std::string(path));
    // The AIGER checker has no limit of its own: its address space is
    // limited, with room for what the program takes before it starts
    // (not under AddressSanitizer, whose shadow takes terabytes of it).
    if (memory.value_or(4096) && !kAddressSanitizer)
      command.memoryBytes = (uint64_t(memory.value_or(4096)) + 256) << 20;
  } else {
    command.program = options.self;
    // The first argument is the program itself, as argv[0]. The item's own arguments come before
    // the ones added here.
    command.args = {options.self, std::string(path)};
    for (const std::string &arg : item.args)
      command.args.push_back(arg);
    command.args.push_back("--json");
    if (item.kind == ItemKind::Project) {
      // The project's tasks run in the item's directory, never beside the
      // project file, which several shards may share.
      command.args.insert(command.args.end(),
                          {"--task-root=" + itemDir.str(), "-f"});
    } else if (!item.timeoutSeconds && timeout > 0) {
      // The run's default timeout reaches only items that set none of their own, and it is not
      // handed to project items. The memory limit below goes to both kinds.
      command.args.push_back(formatv("--timeout={0}", timeout).str());
    }
    if (!item.memoryLimitMB && memory)
      command.args.push_back("--memory-limit=" + std::to_string(*memory));
  }

  process::Outcome ran = process::run(command);
  // Tested before the outcome is looked at, so that a child ended by the interruption is recorded
  // as unknown and not as a checker that crashed.
  if (process::interrupted()) {
    result.status = "unknown";
    result.exit = kExitUndecided;
    result.message = "interrupted";
    return finish();
  }
  std::string excerpt = errorExcerpt(errors);
  // An error file with nothing but white space is removed too, so one that remains has something
  // to read.
  if (excerpt.empty())
    sys::fs::remove(errors);
  std::string seeErrors =
      excerpt.empty() ? "" : " (standard error: " + excerpt + ")";
  // Without a normal exit the report may be missing or cut short, so it is not read at all.
  if (ran.end != process::Outcome::End::Exited) {
    result.message = ran.end == process::Outcome::End::Signaled
                         ? "the checker ended by signal " +
                               std::to_string(ran.status) + seeErrors
                         : "the checker did not run: " + ran.message;
    return finish();
  }
  if (item.kind == ItemKind::AIGER) {
    auto text = MemoryBuffer::getFile(report, /*IsText=*/true);
    StringRef output = text ? (*text)->getBuffer() : "";
    // The verdict line sets the exit, not the process status. A process status other than 0 or 2
    // then overrides it with 2, so that a verdict printed before an abnormal end does not stand as
    // decided.
    result.problems.push_back(aigerProblem(item.path, output, result.exit));
    if (ran.status != 0 && ran.status != 2)
      result.exit = kExitUndecided;
    result.status = itemStatus(result.exit, result.problems);
    if (result.status == "error")
      result.message = output.split('\n').first.trim().str() + seeErrors;
    return finish();
  }
  result.exit = ran.status;
  // Both the parse and the lookups may come up empty. The item then keeps an empty problem list,
  // and itemStatus judges it from the exit status alone.
  std::optional<json::Value> parsed = readJSON(report);
  const json::Object *root = parsed ? parsed->getAsObject() : nullptr;
  if (item.kind == ItemKind::Project) {
    if (const json::Array *tasks = root ? root->getArray("tasks") : nullptr)
      result.problems = taskProblems(*tasks);
  } else if (const json::Array *problems =
                 root ? root->getArray("problems") : nullptr) {
    result.problems = *problems;
  }
  result.status = itemStatus(result.exit, result.problems);
  // The order matters: an exit status outside 0 to 2 explains more than the missing report that
  // often comes with it. The last case covers a checker that reported properly but listed no
  // problem, where its standard error is the best explanation.
  if (ran.status < 0 || ran.status > 2)
    result.message = "the checker's exit status is " +
                     std::to_string(ran.status) + seeErrors;
  else if (!root)
    result.message = "the checker wrote no report" + seeErrors;
  else if (result.status == "error" && result.problems.empty())
    result.message =
        excerpt.empty() ? "the checker found nothing to decide" : excerpt;
  return finish();
}

void printItem(raw_ostream &os, const json::Object &item) {
  os << StringRef(item.getString("status").value_or("error")).upper() << " "
     << item.getString("item").value_or("") << " "
     << format("%.3fs", item.getNumber("seconds").value_or(0)) << "\n";
  if (std::optional<StringRef> message = item.getString("message"))
    os << "  " << *message << "\n";
}

/// Writes the merged report where asked, prints it and names what is
/// incomplete; returns the exit status.
int writeMerged(const Merged &merged, StringRef jsonOut, StringRef junitOut) {
  // The report must hold an array of objects under "items", since neither is tested for here.
  const json::Array *items = merged.report.getArray("items");
  for (const json::Value &value : *items)
    printItem(outs(), *value.getAsObject());
  outs() << summaryLine(merged.report) << "\n";
  for (const std::string &what : merged.incomplete)
    errs() << "orvane-check: error: " << what << "\n";
  std::string error;
  if (!jsonOut.empty() &&
      !writeText(
          jsonOut,
          formatv("{0:2}\n", json::Value(json::Object(merged.report))).str(),
          error))
    return fail(error);
  if (!junitOut.empty() && !writeJUnitFile(junitOut, merged.junit, error))
    return fail(error);
  return merged.exit;
}

} // namespace

// Runs one shard: reads the list, journals each result as it comes, then reports. A whole,
// uninterrupted list is reported through mergeShards; a partial or interrupted one gets a plain
// summary here, and jsonOut and junitOut are not consulted for it.
int orvane::check::runRegression(StringRef listPath,
                                 const RegressionRunOptions &options) {
  auto buffer = MemoryBuffer::getFile(listPath, /*IsText=*/true);
  if (!buffer)
    return fail("cannot read " + listPath + ": " + buffer.getError().message());
  std::string error;
  std::optional<RegressionList> list =
      parseRegressionList((*buffer)->getBuffer(), error);
  if (!list) {
    errs() << listPath << ": error: " << error << "\n";
    return kExitUndecided;
  }
  // A bare file name has no parent path, so "." stands in for it.
  SmallString<256> listDir(sys::path::parent_path(listPath));
  if (listDir.empty())
    listDir = ".";
  // The input is a copy because the same buffer receives the result.
  if (std::error_code ec =
          sys::fs::real_path(SmallString<256>(listDir), listDir))
    return fail("cannot find the list's directory: " + ec.message());
  if (std::error_code ec = sys::fs::create_directories(options.resultsDir))
    return fail("cannot create " + options.resultsDir + ": " + ec.message());
  SmallString<256> resultsDir;
  if (std::error_code ec = sys::fs::real_path(options.resultsDir, resultsDir))
    return fail("cannot find " + options.resultsDir + ": " + ec.message());

  std::string stem = shardFileStem(options.shard, options.shards);
  std::string shardPath = inDir(resultsDir, stem + ".jsonl");
  std::error_code ec;
  // Opening truncates the shard's earlier results, so the journal holds this run alone.
  raw_fd_ostream journal(shardPath, ec, sys::fs::OF_Text);
  if (ec)
    return fail("cannot write " + shardPath + ": " + ec.message());
  journal << shardHeader(*list, sys::path::filename(listPath), listDir,
                         options.shard, options.shards);
  journal.flush();

  auto start = std::chrono::steady_clock::now();
  std::vector<unsigned> mine;
  // Items are dealt out in turn, which spreads neighbours over the shards. Shard 2 of 3 over 7
  // items takes indices 1 and 4. The shard number counts from 1, and the number of shards must not
  // be 0 or the loop would not advance.
  for (size_t i = options.shard - 1; i < list->items.size();
       i += options.shards)
    mine.push_back(unsigned(i));
  // Sized before the pool starts, so each task writes its own slot without a lock and no
  // reallocation moves the slots.
  std::vector<ItemResult> results(mine.size());
  std::mutex journalLock;
  {
    DefaultThreadPool pool(hardware_concurrency(options.jobs));
    for (auto [slot, index] : enumerate(mine))
      pool.async([&, slot = slot, index = index] {
        // Directories are numbered from 1 and padded to four digits: index 0 is "0001", index
        // 12344 is "12345". The number comes from the whole list, so shards sharing a results
        // directory do not collide.
        std::string number = std::to_string(index + 1);
        if (number.size() < 4)
          number.insert(0, 4 - number.size(), '0');
        std::string itemDir = inDir(inDir(resultsDir, "items"), number);
        // After an interruption the queued items are not started but still get a line each.
        results[slot] =
            process::interrupted()
                ? ItemResult{index, "unknown",     kExitUndecided,
                             0,     "interrupted", {}}
                : runItem(list->items[index], index, listDir, itemDir, options);
        // The lock keeps lines whole. They land in order of completion, not of the list.
        std::lock_guard<std::mutex> lock(journalLock);
        journal << shardItemLine(results[slot]);
        journal.flush();
      });
    pool.wait();
  }
  bool complete = !process::interrupted();
  // The end line marks a shard that ran to its end, so it is left out after an interruption.
  if (complete)
    journal << shardEndLine(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
  journal.close();
  // The error must be cleared once handled, because the destructor of raw_fd_ostream aborts the
  // program on a pending one.
  if (journal.has_error()) {
    journal.clear_error();
    return fail("cannot write " + shardPath);
  }

  // The whole list: the report is the merge of its one shard, so that it
  // is what a merge of any split of it writes.
  if (options.shards == 1 && complete) {
    // Read back only after the journal is closed, when its lines are all on disk.
    auto text = MemoryBuffer::getFile(shardPath, /*IsText=*/true);
    if (!text)
      return fail("cannot read " + shardPath + " back");
    std::optional<Merged> merged =
        mergeShards({ShardText{shardPath, (*text)->getBuffer().str()}}, error);
    if (!merged)
      return fail(error);
    std::vector<JUnitSuite> suites = merged->junit;
    if (!writeJUnitFile(inDir(resultsDir, stem + ".xml"), suites, error))
      return fail(error);
    return writeMerged(*merged, options.jsonOut, options.junitOut);
  }

  std::vector<JUnitSuite> suites;
  unsigned counts[4] = {0, 0, 0, 0};
  // The results are walked in list order, whatever order they finished in.
  for (auto [index, result] : zip(mine, results)) {
    json::Object item = *toJSON(result).getAsObject();
    item["item"] = list->items[index].text;
    printItem(outs(), item);
    suites.push_back(itemSuite(item));
    StringRef status = result.status;
    ++counts[status == "pass"    ? 0
             : status == "fail"  ? 1
             : status == "error" ? 2
                                 : 3];
  }
  outs() << summaryLine(
                json::Object{{"totals", json::Object{{"items", mine.size()},
                                                     {"passed", counts[0]},
                                                     {"failed", counts[1]},
                                                     {"errors", counts[2]},
                                                     {"unknown", counts[3]}}}})
         << "\n";
  if (!writeJUnitFile(inDir(resultsDir, stem + ".xml"), suites, error))
    return fail(error);
  // A failure outranks errors and unknowns: one failed and one unknown item give 1. Otherwise an
  // interruption alone is enough for 2.
  if (counts[1])
    return 1;
  return counts[2] || counts[3] || !complete ? kExitUndecided : 0;
}

int orvane::check::mergeRegression(ArrayRef<std::string> dirs,
                                   StringRef jsonOut, StringRef junitOut) {
  // Anchored at both ends, so "shard-1-of-4.jsonl" matches, but the XML report beside it and the
  // items directory do not.
  Regex shardName("^shard-[0-9]+-of-[0-9]+\\.jsonl$");
  std::vector<ShardText> shards;
  auto add = [&](StringRef path) {
    auto text = MemoryBuffer::getFile(path, /*IsText=*/true);
    if (!text)
      return false;
    shards.push_back({path.str(), (*text)->getBuffer().str()});
    return true;
  };
  for (const std::string &dir : dirs) {
    if (!sys::fs::is_directory(dir)) {
      // A results file named directly.
      if (!sys::fs::is_regular_file(dir) || !add(dir))
        return fail(dir + " is no results directory");
      continue;
    }
    std::vector<std::string> found;
    std::error_code ec;
    for (sys::fs::directory_iterator it(dir, ec), end; it != end && !ec;
         it.increment(ec))
      if (shardName.match(sys::path::filename(it->path())))
        found.push_back(it->path());
    if (ec)
      return fail("cannot read " + dir + ": " + ec.message());
    if (found.empty())
      return fail(dir + " holds no shard's results (shard-K-of-N.jsonl)");
    // Directory order is unspecified, and sorting makes the merge input repeatable. It goes by
    // text, so shard-10-of-12 comes before shard-2-of-12.
    llvm::sort(found);
    for (const std::string &path : found)
      if (!add(path))
        return fail("cannot read " + path);
  }
  std::string error;
  std::optional<Merged> merged = mergeShards(shards, error);
  if (!merged)
    return fail(error);
  return writeMerged(*merged, jsonOut, junitOut);
}

// Only the list goes to standard output, and errors go to standard error, so the output can be
// redirected into a new list file.
int orvane::check::printRerunList(StringRef reportPath) {
  auto text = MemoryBuffer::getFile(reportPath, /*IsText=*/true);
  if (!text)
    return fail("cannot read " + reportPath + ": " + text.getError().message());
  std::string error;
  std::optional<std::string> list = rerunList((*text)->getBuffer(), error);
  if (!list)
    return fail(reportPath + ": " + error);
  outs() << *list;
  return 0;
}
