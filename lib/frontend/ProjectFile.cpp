//===- ProjectFile.cpp - Project files of the open-source formal flow -----===//
//
// The file is read in three passes: into sections of numbered lines, then
// the task names and tags (a line's task prefix can only be told from text
// once they are known), then each task's view of every section. Option
// values and file names are checked on every line, whichever task it is
// for, so that a fault is found before any task runs.
//
//===----------------------------------------------------------------------===//
#include "frontend/ProjectFile.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/Support/Path.h"

#include <cmath>

using namespace llvm;
using namespace orvane::frontend;

namespace {

/// Longer than any one problem may run (the checker's own limit).
constexpr double kMaxTimeout = 7 * 24 * 3600;
/// Deeper than any bounded run finishes.
constexpr unsigned kMaxDepth = 1000000;

/// Words are separated by spaces or tabs.
constexpr StringLiteral kBlanks = " \t";

// `text` is a view into the string passed to read(), so that string must outlive the Reader. The
// two word lists stay empty until readPrefixes() fills them, and a line with both empty counts for
// every task.
struct Line {
  unsigned number;
  StringRef text;
  /// The task prefix: the line counts for a task named (or tagged) in
  /// `only`, when `only` is not empty, and never for one in `except`.
  SmallVector<StringRef, 2> only, except;
};

struct Section {
  std::string name;
  /// The file name of a `[file NAME]` section.
  std::string argument;
  // Where the header stands, counted from 1. Faults of a whole section are reported here, such as
  // [options] without a mode.
  unsigned number;
  std::vector<Line> lines;
};

// The allowed characters leave out ':' and '~', which have a meaning of their own in a task
// prefix. An empty word is refused too.
bool isTaskName(StringRef word) {
  return !word.empty() && all_of(word, [](char c) {
    return isAlnum(c) || c == '_' || c == '-';
  });
}

/// Sections whose lines are free text, not words.
bool isTextSection(const Section &section) {
  return section.name == "script" || section.name == "file";
}

// Holds the state of one parse. splitSections() fills `sections`, readTasks() then fills
// `taskList` and `selectors`, and readPrefixes() needs `selectors` to tell a prefix from text.
// resolve() runs last, once per task, on sections whose prefixes have been taken off. The first
// fault ends the parse, and its line and message are left in `error`.
class Reader {
public:
  explicit Reader(ProjectError &error) : error(error) {}

  std::optional<Project> read(StringRef text);

private:
  bool fail(unsigned line, const Twine &message) {
    error.line = line;
    error.message = message.str();
    return false;
  }

  bool splitSections(StringRef text);
  bool readTasks();
  bool readPrefixes(Section &section);
  bool checkOption(const Line &line);
  bool checkFile(const Line &line, ProjectFileCopy &copy);
  bool resolve(ProjectTask &task, StringRef taskName, ArrayRef<StringRef> tags);

  ProjectError &error;
  std::vector<Section> sections;
  /// Task names and tags, in `[tasks]` order; per task its tags.
  std::vector<std::pair<StringRef, SmallVector<StringRef, 2>>> taskList;
  // Task names and tags in one set, since a prefix may use either. When it is empty no line can
  // have a prefix, and a colon is plain text.
  StringSet<> selectors;
};

bool Reader::splitSections(StringRef text) {
  SmallVector<StringRef> rawLines;
  // Empty pieces are kept by this split, so the index of a piece plus one is its line in the file.
  text.split(rawLines, '\n');
  // A final newline does not start a line.
  if (!rawLines.empty() && rawLines.back().empty())
    rawLines.pop_back();
  // Holds "name argument" keys, so [file a] and [file b] may both stand while a second [options]
  // is refused.
  StringSet<> seen;
  for (auto [index, raw] : enumerate(rawLines)) {
    unsigned number = index + 1;
    // Files with CRLF line ends leave a '\r' after the split on '\n'. It must go here because
    // [file] and [script] lines are later copied without trimming.
    StringRef line = raw.rtrim('\r');
    // Trimmed on the right alone: a header has to start in the first column, and an indented `[x]`
    // is ordinary text of the section it stands in.
    StringRef trimmed = line.rtrim();
    if (trimmed.starts_with("[") && trimmed.ends_with("]")) {
      StringRef header = trimmed.drop_front().drop_back().trim();
      auto [name, argument] = getToken(header, kBlanks);
      argument = argument.trim();
      Section section{name.str(), argument.str(), number, {}};
      if (name == "file") {
        if (argument.empty())
          return fail(number, "[file] needs a file name: [file NAME]");
      } else if (!is_contained(
                     {"tasks", "options", "engines", "script", "files"},
                     name) ||
                 !argument.empty()) {
        // Reached for an unknown name and also for a known one with an argument, as in `[options
        // a]`; [file] is the one section that takes an argument.
        return fail(number, "unknown section [" + header + "]");
      }
      std::string key = (name + " " + argument).str();
      if (!seen.insert(key).second)
        return fail(number, "section [" + header + "] is given twice");
      sections.push_back(std::move(section));
      continue;
    }
    // Before the first header, blank lines and '#' comments are skipped and anything else is a
    // fault. Past this check sections.back() exists.
    if (sections.empty()) {
      if (trimmed.trim().empty() || trimmed.ltrim().starts_with("#"))
        continue;
      return fail(number, "text before the first section");
    }
    // Blank and '#' lines are kept, and the indentation too, because they are content in a [file]
    // section. Later passes skip them where they mean nothing.
    sections.back().lines.push_back({number, line, {}, {}});
  }
  return true;
}

bool Reader::readTasks() {
  // The first match is enough, as splitSections() refuses a second [tasks]. Without one the method
  // succeeds and leaves `taskList` empty, which read() takes as a project with one unnamed task.
  auto it =
      find_if(sections, [](const Section &s) { return s.name == "tasks"; });
  if (it == sections.end())
    return true;
  StringMap<SmallVector<StringRef, 2>> tagsOf;
  for (const Line &line : it->lines) {
    StringRef text = line.text.trim();
    if (text.empty() || text.starts_with("#"))
      continue;
    // `name tag...`, or `name... : tag...` for several tasks at once.
    auto [namesText, tagsText] = text.split(':');
    SmallVector<StringRef> names, tags;
    SplitString(namesText, names, kBlanks);
    SplitString(tagsText, tags, kBlanks);
    // Without a colon, `a b c` first splits into the names {a, b, c}. The tags are copied out as
    // {b, c} before the names are cut down to {a}. The text is not blank here, so there is at
    // least one name. With a colon, `a b : c` already gives the names {a, b} and the tag {c}.
    if (!text.contains(':')) {
      tags.assign(names.begin() + 1, names.end());
      names.resize(1);
    }
    // Happens for a line such as `: tag`, with nothing before the colon.
    if (names.empty())
      return fail(line.number, "a task line names no task");
    for (StringRef word : concat<StringRef>(names, tags))
      if (!isTaskName(word.trim()))
        return fail(line.number, "'" + word +
                                     "' is not a task name (letters, digits, "
                                     "'_' and '-')");
    // A name is entered before the next one is looked at, so `a a : t` is caught as a duplicate
    // just like a repeat on a later line.
    for (StringRef name : names) {
      if (tagsOf.count(name))
        return fail(line.number, "task '" + name + "' is given twice");
      tagsOf[name].assign(tags.begin(), tags.end());
      taskList.push_back(
          {name, SmallVector<StringRef, 2>(tags.begin(), tags.end())});
      selectors.insert(name);
    }
    // A tag may be shared by many tasks or equal a task name. The set holds it once, and such a
    // prefix then selects both the task and the tagged ones.
    for (StringRef tag : tags)
      selectors.insert(tag);
  }
  // A [tasks] section of blanks and comments is a fault; otherwise read() would go on as if the
  // project had no tasks.
  if (taskList.empty())
    return fail(it->number, "[tasks] names no task");
  return true;
}

/// Reads the task prefix of each line of `section`: `a b: text`, `~a:
/// text`, or a prefix alone that holds for the lines up to `--`. A prefix
/// whose words are not all tasks or tags is text (a Verilog label, say).
bool Reader::readPrefixes(Section &section) {
  // The open prefix block, if any: its line gives the word lists that the following lines inherit
  // and the place to report when the end is missing.
  std::optional<Line> block;
  std::vector<Line> lines;
  for (Line &line : section.lines) {
    StringRef text = line.text.ltrim();
    // `--` ends a block only while one is open; elsewhere it stays in the section as text.
    if (block && text.rtrim() == "--") {
      block.reset();
      continue;
    }
    size_t colon = text.find(':');
    SmallVector<StringRef> words;
    // Without a colon or without tasks `words` stays empty, and the line is then taken as text.
    if (!selectors.empty() && colon != StringRef::npos)
      SplitString(text.take_front(colon), words, kBlanks);
    // All words before the first colon must be known, each with at most one '~'. With tasks a and
    // b, `a ~b: x` has a prefix, while `a c: x` is text. `~~a` passes the lookup, which strips
    // every '~', but the second test still finds a '~' after the first is dropped, so it is text.
    bool prefixed = !words.empty() && all_of(words, [&](StringRef word) {
      return selectors.contains(word.ltrim('~')) &&
             !word.drop_front(word.starts_with("~")).contains('~');
    });
    if (!prefixed) {
      if (block) {
        line.only = block->only;
        line.except = block->except;
      }
      // The whole line is stored, not the left-trimmed `text`, so the indentation of inline files
      // and scripts is kept.
      lines.push_back(line);
      continue;
    }
    // Blocks do not nest. A line in a block that starts with known task words and a colon is a
    // fault even if it was meant as text.
    if (block)
      return fail(line.number, "a task prefix inside the block of line " +
                                   Twine(block->number) + " (end it with --)");
    // Cut at the first colon alone: `a: x: y` keeps `x: y` as its text.
    Line prefixedLine{line.number, text.drop_front(colon + 1).ltrim(), {}, {}};
    for (StringRef word : words)
      (word.starts_with("~") ? prefixedLine.except : prefixedLine.only)
          .push_back(word.drop_front(word.starts_with("~")));
    // A prefix with nothing after it opens a block. The line itself is not stored, so it adds no
    // blank line to a [file].
    if (prefixedLine.text.trim().empty()) {
      block = prefixedLine;
      continue;
    }
    lines.push_back(prefixedLine);
  }
  // A block has to end in its own section; the next header does not close it.
  if (block)
    return fail(block->number, "the block of this task prefix has no end (--)");
  section.lines = std::move(lines);
  return true;
}

bool parseExpect(StringRef value, unsigned &mask, std::string &bad) {
  SmallVector<StringRef> words;
  // Empty pieces are kept so that `pass,,fail` and an empty value are refused: the empty word
  // matches no case below.
  value.split(words, ',', -1, /*KeepEmpty=*/true);
  mask = 0;
  for (StringRef word : words) {
    word = word.trim();
    // 0 stands for an unknown word.
    unsigned bit = StringSwitch<unsigned>(word)
                       .Case("pass", ExpectPass)
                       .Case("fail", ExpectFail)
                       .Case("unknown", ExpectUnknown)
                       .Case("error", ExpectError)
                       .Default(0);
    if (!bit) {
      bad = word.str();
      return false;
    }
    mask |= bit;
  }
  return true;
}

/// The option of a line, checked; `task` (when given) takes its value.
bool applyOption(StringRef text, unsigned number, ProjectTask *task,
                 ProjectError &error) {
  auto fail = [&](const Twine &message) {
    error.line = number;
    error.message = message.str();
    return false;
  };
  // The key ends at the first blank and the rest is one value, so `mode bmc x` is refused as the
  // unknown mode 'bmc x'.
  auto [key, value] = getToken(text.trim(), kBlanks);
  value = value.trim();
  if (key == "mode") {
    std::optional<TaskMode> mode = StringSwitch<std::optional<TaskMode>>(value)
                                       .Case("bmc", TaskMode::BMC)
                                       .Case("prove", TaskMode::Prove)
                                       .Case("cover", TaskMode::Cover)
                                       .Default(std::nullopt);
    if (value == "live")
      return fail("mode live is not supported: liveness is not checked yet");
    if (!mode)
      return fail("unknown mode '" + value + "' (bmc, prove or cover)");
    if (task)
      task->mode = *mode;
    return true;
  }
  if (key == "depth") {
    unsigned depth;
    // getAsInteger() returns true on failure, and `depth` is read only when it has succeeded.
    // Signs, trailing text and values too large for an unsigned are refused by it.
    if (value.getAsInteger(10, depth) || depth == 0 || depth > kMaxDepth)
      return fail("depth takes a number of steps from 1 to " +
                  Twine(kMaxDepth) + ", not '" + value + "'");
    if (task)
      task->depth = depth;
    return true;
  }
  if (key == "expect") {
    unsigned mask;
    std::string bad;
    if (!parseExpect(value, mask, bad))
      return fail("unknown expected status '" + bad +
                  "' (pass, fail, unknown or error)");
    if (task)
      task->expect = mask;
    return true;
  }
  if (key == "timeout") {
    double seconds;
    // getAsDouble() also returns true on failure. The isfinite() test is needed for NaN, which
    // would pass both comparisons after it.
    if (value.getAsDouble(seconds) || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kMaxTimeout)
      return fail("timeout takes a number of seconds from 0 to " +
                  Twine(unsigned(kMaxTimeout)) + ", not '" + value + "'");
    if (task)
      task->timeoutSeconds = seconds;
    return true;
  }
  if (key == "multiclock") {
    if (value == "on")
      return fail("multiclock on is not supported: the design must have one "
                  "clock");
    if (value != "off")
      return fail("multiclock takes on or off, not '" + value + "'");
    // `off` is accepted without storing anything, since a single clock is what is supported
    // anyway.
    return true;
  }
  return fail("unknown option '" + key + "'");
}

// Passing no task runs the same checks without storing a value, so the check in read() and the use
// in resolve() cannot differ.
bool Reader::checkOption(const Line &line) {
  return applyOption(line.text, line.number, nullptr, error);
}

// Splits a [files] line into `copy` and checks both names. The caller must have skipped blank
// lines, because words.back() needs a word. `src/a.v` is copied as `a.v`, and `b.v src/a.v` as
// `b.v`.
bool Reader::checkFile(const Line &line, ProjectFileCopy &copy) {
  SmallVector<StringRef> words;
  SplitString(line.text, words, kBlanks);
  if (words.size() > 2)
    return fail(line.number, "a [files] line is 'SOURCE' or 'NAME SOURCE'");
  StringRef source = words.back();
  copy.line = line.number;
  copy.source = source.str();
  copy.destination = words.size() == 2 ? words.front().str()
                                       : sys::path::filename(source).str();
  if (!staysBelow(copy.destination))
    return fail(line.number, "the file name '" + copy.destination +
                                 "' leaves the task's directory");
  if (!sys::path::is_absolute(source)) {
    // Lexically: `a/../b` is fine, `../b` leaves the project.
    int level = 0;
    for (StringRef part :
         make_range(sys::path::begin(source), sys::path::end(source))) {
      // The level is tested after each part, not just at the end: `a/../b` goes 1, 0, 1 and
      // passes, while `a/../../a/b` goes 1, 0, -1 and is refused although it would end at 1.
      level += part == ".." ? -1 : part == "." ? 0 : 1;
      if (level < 0)
        return fail(line.number,
                    "'" + source +
                        "' leaves the project's directory (name it by its "
                        "absolute path)");
    }
  }
  return true;
}

bool appliesTo(const Line &line, StringRef task, ArrayRef<StringRef> tags) {
  // A word names the task itself or one of its tags.
  auto named = [&](StringRef word) {
    return word == task || is_contained(tags, word);
  };
  if (!line.only.empty() && none_of(line.only, named))
    return false;
  // Exclusion wins over selection: with `a ~slow: x`, a task a tagged slow does not get the line.
  return none_of(line.except, named);
}

/// The note for an engine line in `mode`, and the engine it adds (none when
/// the line does not apply to the mode).
std::optional<TaskEngine> mapEngine(StringRef text, TaskMode mode,
                                    std::vector<std::string> &notes) {
  SmallVector<StringRef> words;
  SplitString(text, words, kBlanks);
  // Needs at least one word; resolve() skips blank engine lines before calling.
  StringRef engine = words.front();
  StringRef sub = words.size() > 1 ? words[1] : "";
  bool proving = mode == TaskMode::Prove;
  StringRef modeName = proving                   ? "prove"
                       : mode == TaskMode::Cover ? "cover"
                                                 : "bmc";
  // Notes the words from index `from` on, if there are any. For `smtbmc z3` that is 'z3'.
  auto extra = [&](size_t from) {
    if (words.size() > from)
      notes.push_back("engine '" + text.str() + "': '" +
                      join(ArrayRef(words).drop_front(from), " ") +
                      "' not used, our own solver runs");
  };
  // Returning nullopt leaves the line out of the choice of engine, and the note tells the user
  // why.
  auto notApplying = [&](StringRef what) {
    notes.push_back("engine '" + text.str() + "' " + what.str() +
                    ": it does not apply to mode " + modeName.str());
    return std::nullopt;
  };
  if (engine == "smtbmc") {
    extra(1);
    return proving ? TaskEngine::KInduction : TaskEngine::BMC;
  }
  if (engine == "abc" && sub == "pdr") {
    extra(2);
    if (!proving)
      return notApplying("proves");
    return TaskEngine::PDR;
  }
  if ((engine == "abc" && sub == "bmc3") ||
      (engine == "btor" && sub == "btormc")) {
    extra(2);
    if (proving)
      return notApplying("is bounded");
    return TaskEngine::BMC;
  }
  if ((engine == "btor" && sub == "pono") || engine == "aiger") {
    notes.push_back("engine '" + text.str() + "': our portfolio runs");
    return TaskEngine::Portfolio;
  }
  // An unknown engine is no fault: the task still runs with the default of its mode, and the note
  // says so.
  notes.push_back("engine '" + text.str() + "' is not one of ours: " +
                  (proving ? "the portfolio runs"
                           : "bounded model checking "
                             "runs"));
  return proving ? TaskEngine::Portfolio : TaskEngine::BMC;
}

// Builds one task from the lines that apply to it, in file order. A later option overrides an
// earlier one: `depth 10` and then `depth 20` gives 20. An empty `taskName` is the single task of
// a project without [tasks].
bool Reader::resolve(ProjectTask &task, StringRef taskName,
                     ArrayRef<StringRef> tags) {
  task.name = taskName.str();
  for (StringRef tag : tags)
    task.tags.push_back(tag.str());
  std::string taskWords =
      taskName.empty() ? std::string() : ("task '" + taskName + "': ").str();
  const Section *options = nullptr;
  bool hasMode = false, hasScript = false;
  for (const Section &section : sections) {
    if (section.name == "options")
      options = &section;
    // Inline files are gathered apart from the loop below because their blank and '#' lines must
    // survive. Every task gets an entry for each [file] section, with empty text when no line
    // applies to it.
    if (section.name == "file") {
      std::string text;
      for (const Line &line : section.lines)
        if (appliesTo(line, taskName, tags))
          text += (line.text + "\n").str();
      task.inlineFiles.push_back({section.argument, std::move(text)});
      continue;
    }
    for (const Line &line : section.lines) {
      if (!appliesTo(line, taskName, tags))
        continue;
      StringRef text = line.text.trim();
      if (text.empty() || (!isTextSection(section) && text.starts_with("#")))
        continue;
      if (section.name == "options") {
        // Recorded because the mode has no default: a task whose applying lines leave it out is
        // refused below.
        hasMode |= getToken(text, kBlanks).first == "mode";
        if (!applyOption(text, line.number, &task, error))
          return false;
      } else if (section.name == "script") {
        hasScript = true;
        // Stored untrimmed. Blank script lines were skipped above, but '#' lines are passed on,
        // since [script] is a text section.
        task.script.push_back(line.text.str());
      } else if (section.name == "files") {
        ProjectFileCopy copy;
        if (!checkFile(line, copy))
          return false;
        task.files.push_back(std::move(copy));
      }
    }
  }
  if (!hasMode)
    return fail(options ? options->number : 0,
                taskWords + "[options] gives no mode (bmc, prove or cover)");
  if (!hasScript)
    return fail(0, taskWords + "no [script] reads the design");
  // Engines after options: what applies depends on the mode.
  std::vector<TaskEngine> engines;
  // A second walk over the sections, as [engines] may stand before [options] and the loop above
  // may not have known the mode yet.
  for (const Section &section : sections) {
    if (section.name != "engines")
      continue;
    for (const Line &line : section.lines) {
      StringRef text = line.text.trim();
      if (!appliesTo(line, taskName, tags) || text.empty() ||
          text.starts_with("#"))
        continue;
      if (std::optional<TaskEngine> engine =
              mapEngine(text, task.mode, task.notes))
        engines.push_back(*engine);
    }
  }
  bool proving = task.mode == TaskMode::Prove;
  // Also the case when engine lines exist but none applies: `abc bmc3` under mode prove adds a
  // note and no engine, and the portfolio runs. Lines that agree keep their engine, while `smtbmc`
  // with `abc pdr` under prove gives k-induction and PDR, which becomes the portfolio.
  if (engines.empty())
    task.engine = proving ? TaskEngine::Portfolio : TaskEngine::BMC;
  else if (llvm::all_equal(engines))
    task.engine = engines.front();
  else if (proving || is_contained(engines, TaskEngine::Portfolio))
    task.engine = TaskEngine::Portfolio;
  else
    task.engine = TaskEngine::BMC;
  // Two names for one file would have one overwrite the other.
  StringSet<> names;
  // Destinations are compared, not sources: `src/a.v` and `lib/a.v` would both be written as
  // `a.v`. The check is per task, so two tasks may use one name for different files.
  for (const ProjectFileCopy &copy : task.files)
    if (!names.insert(copy.destination).second)
      return fail(copy.line, "'" + copy.destination + "' is given twice");
  // Two [file] sections of one name were refused in splitSections(), so a clash here is with a
  // [files] line.
  for (const InlineFile &file : task.inlineFiles)
    if (!names.insert(file.name).second)
      return fail(0, "'" + file.name + "' is both in [files] and a [file]");
  return true;
}

std::optional<Project> Reader::read(StringRef text) {
  // The order matters: readTasks() needs the sections, and readPrefixes() needs the names and tags
  // it collects.
  if (!splitSections(text) || !readTasks())
    return std::nullopt;
  for (Section &section : sections) {
    // [tasks] must be left out: its own `a b : tag` lines would be read as task prefixes.
    if (section.name == "tasks")
      continue;
    if (!readPrefixes(section))
      return std::nullopt;
    if (section.name == "file" && !staysBelow(section.argument)) {
      fail(section.number, "the file name '" + section.argument +
                               "' leaves the task's directory");
      return std::nullopt;
    }
    // Every line is checked, whichever tasks it is for.
    for (const Line &line : section.lines) {
      StringRef body = line.text.trim();
      if (body.empty() || body.starts_with("#"))
        continue;
      // Thrown away after the check; resolve() calls checkFile() again to get the copies for its
      // task.
      ProjectFileCopy copy;
      if ((section.name == "options" && !checkOption(line)) ||
          (section.name == "files" && !checkFile(line, copy)))
        return std::nullopt;
    }
  }
  Project project;
  if (taskList.empty()) {
    // The reference from back() is used up before the next emplace_back() can move the tasks.
    project.tasks.emplace_back();
    if (!resolve(project.tasks.back(), "", {}))
      return std::nullopt;
    return project;
  }
  for (const auto &[name, tags] : taskList) {
    project.tasks.emplace_back();
    if (!resolve(project.tasks.back(), name, tags))
      return std::nullopt;
  }
  return project;
}

} // namespace

std::optional<Project> orvane::frontend::parseProject(StringRef text,
                                                      ProjectError &error) {
  // The Reader and its views into `text` end with this call; what a task keeps has been copied out
  // with str().
  return Reader(error).read(text);
}

std::optional<std::vector<const ProjectTask *>>
orvane::frontend::selectTasks(const Project &project,
                              ArrayRef<std::string> names, std::string &error) {
  // The pointers refer into project.tasks, so the project must outlive them and its task list must
  // not change meanwhile.
  std::vector<const ProjectTask *> chosen;
  if (names.empty()) {
    // With no names given, the tasks tagged `default` are chosen, or all tasks when none has that
    // tag.
    auto isDefault = [](const ProjectTask &task) {
      return is_contained(task.tags, "default");
    };
    bool someDefault = any_of(project.tasks, isDefault);
    for (const ProjectTask &task : project.tasks)
      if (!someDefault || isDefault(task))
        chosen.push_back(&task);
    return chosen;
  }
  // All names are checked before any task is chosen. Tags are not accepted here, only task names.
  for (const std::string &name : names)
    if (none_of(project.tasks,
                [&](const ProjectTask &task) { return task.name == name; })) {
      error = project.tasks.size() == 1 && project.tasks[0].name.empty()
                  ? "the project has no [tasks], so no task '" + name + "'"
                  : "the project has no task '" + name + "'";
      return std::nullopt;
    }
  // Walking the tasks rather than the names gives the project's order, and a name asked for twice
  // is chosen once.
  for (const ProjectTask &task : project.tasks)
    if (is_contained(names, task.name))
      chosen.push_back(&task);
  return chosen;
}

// The inverse of parseExpect(), in a fixed order: `error,pass` comes back as `pass,error`. A mask
// of 0 gives an empty string.
std::string orvane::frontend::expectedText(unsigned expect) {
  std::string text;
  for (auto [bit, word] :
       {std::pair(ExpectPass, "pass"), std::pair(ExpectFail, "fail"),
        std::pair(ExpectUnknown, "unknown"), std::pair(ExpectError, "error")})
    if (expect & bit)
      text += (text.empty() ? "" : ",") + std::string(word);
  return text;
}

// Stricter than the test on sources in checkFile(): any `..` or `.` part is refused, so even
// `a/../b` fails here, while `sub/a.v` passes. The test is on the text alone and does not look at
// the file system.
bool orvane::frontend::staysBelow(StringRef relative) {
  if (relative.empty() || sys::path::is_absolute(relative) ||
      relative.starts_with("~"))
    return false;
  return none_of(
      make_range(sys::path::begin(relative), sys::path::end(relative)),
      [](StringRef part) { return part == ".." || part == "."; });
}
