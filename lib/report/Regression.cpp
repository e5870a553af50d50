//===- Regression.cpp - Regression lists and their shards' merge ----------===//
//
// A list is written by the user but run on a cluster's nodes: its items can
// only choose among the options that decide a problem, never one that runs a
// program or writes a file, so a list cannot make a run do what its command
// line does not.
//
//===----------------------------------------------------------------------===//
#include "report/Regression.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Regex.h"
#include "llvm/Support/xxhash.h"

#include <cmath>
#include <map>

using namespace llvm;
using namespace orvane::report;

namespace {

// Reads a regression list, describes its split into shards, and merges the shards' results into
// one report. parseRegressionList turns each line into an item with a normalised text, and
// shardHeader, shardItemLine and shardEndLine produce the lines of a shard's results, in that
// order. mergeShards reads them back through parseShard, checks that they belong to the same list
// and split, and fills every gap with an error. Items are dealt out in turn: the item at
// zero-based index i belongs to shard i % n + 1, a rule that parsing and merging must share.
// summaryLine and rerunList work from the merged report.
enum class ValueForm {
  None,
  Count,
  Seconds,
  MB,
  Engine,
  AIGEngine,
  Name,
  Regex
};

// One bit per item kind, so that an option can name all the kinds it applies to in a single mask.
constexpr unsigned kIR = 1 << unsigned(ItemKind::IR),
                   kBTOR2 = 1 << unsigned(ItemKind::BTOR2),
                   kAIGER = 1 << unsigned(ItemKind::AIGER),
                   kProject = 1 << unsigned(ItemKind::Project);

// A name may occur twice, as "engine" does, if the masks do not overlap: parseItem takes the first
// entry that matches both the name and the item's kind.
struct AllowedOption {
  StringRef name;
  ValueForm form;
  unsigned kinds;
};

// The options an item may give. Everything else (a solver program, a
// waveform or certificate file, the output's form) belongs to the run.
const AllowedOption allowedOptions[] = {
    {"module", ValueForm::Name, kIR},
    {"depth", ValueForm::Count, kIR | kBTOR2},
    {"filter", ValueForm::Regex, kIR | kBTOR2},
    {"engine", ValueForm::Engine, kIR | kBTOR2},
    {"engine", ValueForm::AIGEngine, kAIGER},
    {"prove", ValueForm::None, kIR | kBTOR2},
    {"cover", ValueForm::None, kIR | kBTOR2},
    {"keep-going", ValueForm::None, kIR | kBTOR2},
    {"timeout", ValueForm::Seconds, kIR | kBTOR2 | kAIGER},
    {"memory-limit", ValueForm::MB, kIR | kBTOR2 | kProject},
    {"max-steps", ValueForm::Count, kAIGER},
};

// One week, 604800 seconds, the longest timeout an item may ask for.
constexpr double kMaxSeconds = 7 * 24 * 3600;

/// A word of the list in a message: its control characters escaped.
std::string shown(StringRef text) {
  std::string out;
  for (unsigned char c : text)
    out += c < 0x20 || c == 0x7f
               ? "\\x" + utohexstr(c, /*LowerCase=*/false, /*Width=*/2)
               : std::string(1, char(c));
  return out;
}

// Only the extension decides, and its case matters: "a.SBY" is no work item. The file itself is
// not opened.
std::optional<ItemKind> kindOf(StringRef path) {
  StringRef ext = sys::path::extension(path);
  if (ext == ".sby")
    return ItemKind::Project;
  if (ext == ".btor2" || ext == ".btor")
    return ItemKind::BTOR2;
  if (ext == ".aig" || ext == ".aag")
    return ItemKind::AIGER;
  if (ext == ".mlir" || ext == ".mlirbc")
    return ItemKind::IR;
  return std::nullopt;
}

/// Why `value` is not of `form`; empty when it is.
std::string checkValue(ValueForm form, StringRef value) {
  unsigned number;
  switch (form) {
  case ValueForm::None:
    return "takes no value";
  case ValueForm::Count:
    // getAsInteger returns true on failure, which covers signs, trailing text and numbers too
    // large for unsigned. Zero parses but is refused here, whereas a memory limit accepts it.
    if (value.getAsInteger(10, number) || number == 0)
      return "takes a whole number from 1";
    return "";
  case ValueForm::MB:
    if (value.getAsInteger(10, number))
      return "takes a whole number of megabytes";
    return "";
  case ValueForm::Seconds: {
    double seconds;
    // getAsDouble also returns true on failure. The finite test is needed for NaN, which would
    // pass both range comparisons.
    if (value.getAsDouble(seconds) || !std::isfinite(seconds) || seconds < 0 ||
        seconds > kMaxSeconds)
      return "takes seconds from 0 to " + std::to_string(int(kMaxSeconds));
    return "";
  }
  case ValueForm::Engine:
    if (!is_contained({"auto", "bmc", "kind", "pdr"}, value))
      return "takes auto, bmc, kind or pdr";
    return "";
  case ValueForm::AIGEngine:
    if (!is_contained({"pdr", "bmc", "both"}, value))
      return "takes pdr, bmc or both for an AIGER model";
    return "";
  case ValueForm::Name:
    if (value.empty() ||
        any_of(value, [](char c) { return c <= ' ' || c == 0x7f; }))
      return "takes a name without blanks or control characters";
    return "";
  case ValueForm::Regex: {
    std::string why;
    if (!Regex(value).isValid(why))
      return "takes a regular expression: " + why;
    return "";
  }
  }
  llvm_unreachable("unknown value form");
}

StringRef kindWord(ItemKind kind) {
  switch (kind) {
  case ItemKind::IR:
    return "an IR file";
  case ItemKind::BTOR2:
    return "a BTOR2 model";
  case ItemKind::AIGER:
    return "an AIGER model";
  case ItemKind::Project:
    return "a project file";
  }
  llvm_unreachable("unknown item kind");
}

bool isTaskName(StringRef word) {
  return !word.empty() && all_of(word, [](char c) {
    return isAlnum(c) || c == '_' || c == '-' || c == '.';
  });
}

/// Parses one item's words; empty on success, else why not.
std::string parseItem(ArrayRef<StringRef> words, RegressionItem &item) {
  // The first word is the path, so the caller must pass at least one word; parseRegressionList
  // skips lines without any.
  item.path = words.front().str();
  std::optional<ItemKind> kind = kindOf(item.path);
  if (!kind)
    return "'" + shown(item.path) +
           "' is no work item: a project file (.sby), a BTOR2 model "
           "(.btor2, .btor), an AIGER model (.aig, .aag) or an IR file "
           "(.mlir, .mlirbc)";
  item.kind = *kind;
  StringSet<> seen;
  bool tasks = false;
  for (size_t i = 1; i < words.size(); ++i) {
    StringRef word = words[i];
    if (!word.starts_with("--")) {
      // A word without leading dashes is accepted only as a task name of a project file. For other
      // kinds it is an error, as is a value left over after an option that takes none.
      if (item.kind != ItemKind::Project || !isTaskName(word))
        return "'" + shown(word) + "' is no option of the allowed ones for " +
               kindWord(item.kind).str();
      item.args.push_back(word.str());
      tasks = true;
      continue;
    }
    // Once a task name has been seen no option may follow, so a project item's arguments are
    // options first, then tasks.
    if (tasks)
      return "options come before the task names";
    StringRef name, inlineValue;
    // The split is at the first '=', so "--filter=a=b" gives the value "a=b".
    std::tie(name, inlineValue) = word.drop_front(2).split('=');
    // "--depth" and "--depth=" both leave an empty inline value; only this flag tells them apart.
    // The second is then checked as an empty value instead of taking the next word.
    bool hasInline = word.contains('=');
    const AllowedOption *option = find_if(allowedOptions, [&](const auto &o) {
      return o.name == name && (o.kinds & (1u << unsigned(item.kind)));
    });
    if (option == std::end(allowedOptions))
      return "--" + shown(name) + " is not an option " +
             kindWord(item.kind).str() +
             " may give in a list (allowed: --module, --depth, --filter, "
             "--engine, --prove, --cover, --keep-going, --timeout, "
             "--memory-limit, --max-steps, each where it applies)";
    // The name is what counts, so a repeat is refused even when both values agree.
    if (!seen.insert(name).second)
      return "--" + name.str() + " given twice";
    // Options without a value end here and do not reach checkValue. Even "--prove=" is refused,
    // since the '=' alone sets the flag.
    if (option->form == ValueForm::None) {
      if (hasInline)
        return "--" + name.str() + " takes no value";
      item.args.push_back(("--" + name).str());
      continue;
    }
    StringRef value = inlineValue;
    if (!hasInline) {
      if (i + 1 == words.size())
        return "--" + name.str() + " needs a value";
      // The next word is taken whatever it looks like: in "--depth --prove" the value is
      // "--prove", which checkValue then refuses.
      value = words[++i];
    }
    if (std::string why = checkValue(option->form, value); !why.empty())
      return "--" + name.str() + " " + why + ", not '" + shown(value) + "'";
    // These two limits are also kept as numbers beside the argument. checkValue has accepted the
    // value by now, so the second conversion cannot fail.
    if (name == "timeout") {
      double seconds = 0;
      value.getAsDouble(seconds);
      item.timeoutSeconds = seconds;
    } else if (name == "memory-limit") {
      unsigned mb = 0;
      value.getAsInteger(10, mb);
      item.memoryLimitMB = mb;
    }
    // Both spellings end in one form: "--depth 5" and "--depth=5" are stored as "--depth=5".
    // Duplicate detection and the digest build on this.
    item.args.push_back(("--" + name + "=" + value).str());
  }
  // The text identifies the item: the path and its arguments joined by single spaces. rerunList
  // relies on the path ending at the first space. The order of options is kept, so the same
  // options in another order make a different item.
  item.text = item.path;
  for (const std::string &arg : item.args)
    item.text += " " + arg;
  return "";
}

const json::Object *objectAt(const json::Value &value) {
  return value.getAsObject();
}

/// One problem's JUnit case from the checker's JSON.
JUnitCase caseOf(const json::Object &problem) {
  JUnitCase test;
  test.name = problem.getString("name").value_or("").str();
  // A problem without a status counts as an error, so damaged results cannot look like a pass.
  test.status = problem.getString("status").value_or("error").str();
  test.violated = problem.getString("violated").value_or("").str();
  if (std::optional<int64_t> step = problem.getInteger("step"))
    test.step = unsigned(*step);
  test.message = problem.getString("message").value_or("").str();
  test.seconds = problem.getNumber("seconds").value_or(0);
  return test;
}

// `k` runs from 1 to `n`, while the keys of `results` are zero-based positions in `items`. Merging
// needs all items of the list, not only this shard's, to report on shards that left nothing.
struct ParsedShard {
  std::string source;
  unsigned k = 0, n = 0;
  std::string digest, regression, directory;
  /// The list's items: line and text.
  std::vector<std::pair<int64_t, std::string>> items;
  std::map<unsigned, json::Object> results;
  bool complete = false;
};

std::optional<ParsedShard> parseShard(const ShardText &shard,
                                      std::string &error) {
  ParsedShard parsed;
  parsed.source = shard.source;
  SmallVector<StringRef> lines;
  // Empty pieces are dropped, so the newline that ends the last line does not yield a line that
  // fails to parse.
  StringRef(shard.text).split(lines, '\n', -1, /*KeepEmpty=*/false);
  // Sets the message and returns nullopt, so that each check can refuse the shard in one
  // statement.
  auto notOurs = [&](const Twine &why) {
    error =
        (shard.source + ": not the results of a regression shard (" + why + ")")
            .str();
    return std::nullopt;
  };
  if (lines.empty())
    return notOurs("empty");
  Expected<json::Value> header = json::parse(lines.front());
  if (!header) {
    // An LLVM Expected that holds an error must have it consumed, or builds with error checking
    // abort when it is destroyed.
    consumeError(header.takeError());
    return notOurs("its first line is no JSON");
  }
  const json::Object *root = header->getAsObject();
  std::optional<int64_t> k = root ? root->getInteger("shard") : std::nullopt;
  std::optional<int64_t> n = root ? root->getInteger("shards") : std::nullopt;
  const json::Array *items = root ? root->getArray("items") : nullptr;
  std::optional<StringRef> digest =
      root ? root->getString("digest") : std::nullopt;
  // Besides the missing keys this fixes 1 <= k <= n, which the modulo below and the slot lookup in
  // mergeShards depend on.
  if (!k || !n || !items || !digest || *n < 1 || *k < 1 || *k > *n)
    return notOurs("no shard, shards, digest and items in its header");
  parsed.k = unsigned(*k);
  parsed.n = unsigned(*n);
  parsed.digest = digest->str();
  parsed.regression = root->getString("regression").value_or("").str();
  parsed.directory = root->getString("directory").value_or("").str();
  for (const json::Value &value : *items) {
    const json::Object *item = objectAt(value);
    if (!item || !item->getString("item"))
      return notOurs("an item of its header has no text");
    parsed.items.emplace_back(item->getInteger("line").value_or(0),
                              item->getString("item")->str());
  }
  for (StringRef line : ArrayRef(lines).drop_front()) {
    Expected<json::Value> value = json::parse(line);
    // A line cut short is where a shard that died stopped writing.
    if (!value) {
      consumeError(value.takeError());
      break;
    }
    json::Object *object = value->getAsObject();
    // A line that is valid JSON but no object ends the reading like a cut one: the results before
    // it are kept and the shard stays incomplete.
    if (!object)
      break;
    // The end line closes the results; anything after it is ignored.
    if (object->getBoolean("complete").value_or(false)) {
      parsed.complete = true;
      break;
    }
    std::optional<int64_t> index = object->getInteger("index");
    // The sign and size are checked before the index is narrowed to unsigned. With n = 3 and k = 2
    // the accepted indexes are 1, 4, 7 and so on; index 3 belongs to shard 1 and rejects the whole
    // file.
    if (!index || *index < 0 || size_t(*index) >= parsed.items.size() ||
        unsigned(*index) % parsed.n != parsed.k - 1)
      return notOurs("a result of an item outside shard " + Twine(parsed.k) +
                     "/" + Twine(parsed.n));
    // emplace does not overwrite, so a second result for an index shows as a failed insertion. The
    // message counts items from 1.
    if (!parsed.results.emplace(unsigned(*index), std::move(*object)).second)
      return notOurs("item " + Twine(*index + 1) + " twice");
  }
  // A shard that says it is complete has every one of its items.
  if (parsed.complete)
    for (size_t i = parsed.k - 1; i < parsed.items.size(); i += parsed.n)
      if (!parsed.results.count(unsigned(i)))
        return notOurs("complete without item " + Twine(i + 1));
  return parsed;
}

} // namespace

// Stops at the first bad line and names it in `error`, counting from 1. A list with only blanks
// and comments is valid and gives no items.
std::optional<RegressionList>
orvane::report::parseRegressionList(StringRef text, std::string &error) {
  RegressionList list;
  StringMap<unsigned> seen;
  SmallVector<StringRef> lines;
  // Empty lines are kept here so that the index still matches the line number in the user's file.
  text.split(lines, '\n');
  std::string names;
  for (auto [i, line] : enumerate(lines)) {
    unsigned number = unsigned(i) + 1;
    SmallVector<StringRef, 8> words;
    for (StringRef rest = line;;) {
      auto [word, tail] = getToken(rest, " \t\r\v\f");
      // A '#' starts a comment only at the beginning of a word, so "a#b.mlir" stays whole.
      // Carriage returns count as blanks, which lets lists with Windows line ends work.
      if (word.empty() || word.starts_with("#"))
        break;
      words.push_back(word);
      rest = tail;
    }
    if (words.empty())
      continue;
    RegressionItem item;
    item.line = number;
    if (std::string why = parseItem(words, item); !why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    // The normalised text is compared, so the same item is found even when its values or blanks
    // were written differently.
    if (auto [it, inserted] = seen.try_emplace(item.text, number); !inserted) {
      error = "line " + std::to_string(number) + ": repeats the item of line " +
              std::to_string(it->second);
      return std::nullopt;
    }
    names += item.text + "\n";
    list.items.push_back(std::move(item));
  }
  // The hash covers the normalised texts in order, written as 16 hex digits. Comments, blank lines
  // and line numbers do not change it, but adding, removing or reordering items does.
  list.digest = utohexstr(xxh3_64bits(names), /*LowerCase=*/true, 16);
  return list;
}

// The item's text is left out, since `index` points into the items of the shard's header.
// `message` is present only when there is one.
json::Value orvane::report::toJSON(const ItemResult &result) {
  json::Object object{{"index", result.index},
                      {"status", result.status},
                      {"exit", result.exit},
                      {"seconds", result.seconds},
                      {"problems", json::Array(result.problems)}};
  if (!result.message.empty())
    object["message"] = result.message;
  return object;
}

std::string orvane::report::itemStatus(int exit, const json::Array &problems) {
  if (exit == 0)
    return "pass";
  if (exit == 1)
    return "fail";
  // Exit 2 is unclear by itself, so the problems decide; without any, or with another exit status,
  // the item is an error.
  if (exit != 2 || problems.empty())
    return "error";
  bool unknown = false;
  for (const json::Value &value : problems) {
    const json::Object *problem = value.getAsObject();
    StringRef status = problem ? problem->getString("status").value_or("") : "";
    if (status == "unknown")
      unknown = true;
    else if (status != "pass" && status != "proved")
      return "error";
  }
  // Unknown requires at least one unknown problem and otherwise only passes or proofs. Exit 2 with
  // "pass" and "unknown" gives unknown; with "pass" and "fail", or with passes alone, it gives
  // error.
  return unknown ? "unknown" : "error";
}

// Must be the first line of a shard's results, because parseShard takes everything but the results
// themselves from it.
std::string orvane::report::shardHeader(const RegressionList &list,
                                        StringRef name, StringRef directory,
                                        unsigned k, unsigned n) {
  json::Array items;
  for (const RegressionItem &item : list.items)
    items.push_back(json::Object{{"line", item.line}, {"item", item.text}});
  json::Value header = json::Object{{"regression", name.str()},
                                    {"directory", directory.str()},
                                    {"digest", list.digest},
                                    {"shard", k},
                                    {"shards", n},
                                    {"items", std::move(items)}};
  // The plain format prints the JSON on one line, which is needed because parseShard splits the
  // text at newlines before parsing.
  return formatv("{0}\n", header).str();
}

std::string orvane::report::shardItemLine(const ItemResult &result) {
  return formatv("{0}\n", toJSON(result)).str();
}

// To be written last: without this line merging treats the shard as interrupted, even if all its
// results are there.
std::string orvane::report::shardEndLine(double seconds) {
  return formatv("{0}\n", json::Value(json::Object{{"complete", true},
                                                   {"seconds", seconds}}))
      .str();
}

std::string orvane::report::shardFileStem(unsigned k, unsigned n) {
  return "shard-" + std::to_string(k) + "-of-" + std::to_string(n);
}

// Contradictory input, such as different lists, different splits or a shard given twice, gives
// nullopt and an error. Missing or unfinished shards do not: they are listed in `incomplete`, and
// their undecided items are reported as errors.
std::optional<Merged> orvane::report::mergeShards(ArrayRef<ShardText> shards,
                                                  std::string &error) {
  if (shards.empty()) {
    error = "no shard's results to merge";
    return std::nullopt;
  }
  std::vector<ParsedShard> parsed;
  for (const ShardText &shard : shards) {
    std::optional<ParsedShard> one = parseShard(shard, error);
    if (!one)
      return std::nullopt;
    parsed.push_back(std::move(*one));
  }
  const ParsedShard &first = parsed.front();
  // The slots point into `parsed`, which therefore must not grow or be reordered from here on.
  std::vector<const ParsedShard *> byShard(first.n, nullptr);
  std::vector<std::string> twice;
  for (const ParsedShard &shard : parsed) {
    // The items are compared with their line numbers, so two lists that differ only by an added
    // comment line are told apart although their digests agree.
    if (shard.digest != first.digest || shard.items != first.items) {
      error = shard.source + " and " + first.source +
              " are shards of different lists";
      return std::nullopt;
    }
    // This has to come before the slot lookup: only with equal `n` is `k` known to lie within
    // `byShard`.
    if (shard.n != first.n) {
      error = shard.source + " is shard " + std::to_string(shard.k) + "/" +
              std::to_string(shard.n) + ", " + first.source + " one of " +
              std::to_string(first.n) + ": different splits of the list";
      return std::nullopt;
    }
    // A reference to the pointer, so that the assignment below fills the slot in `byShard` itself.
    const ParsedShard *&slot = byShard[shard.k - 1];
    if (slot)
      twice.push_back(
          "shard " + std::to_string(shard.k) + "/" + std::to_string(shard.n) +
          " is given twice: " + slot->source + " and " + shard.source);
    else
      slot = &shard;
  }
  // Repeats are gathered over all shards first, so that one message names every one of them.
  if (!twice.empty()) {
    error = join(twice, "; ");
    return std::nullopt;
  }

  Merged merged;
  json::Array items;
  unsigned counts[4] = {0, 0, 0, 0}; // pass, fail, error, unknown
  for (unsigned k = 1; k <= first.n; ++k) {
    const ParsedShard *shard = byShard[k - 1];
    std::string name = std::to_string(k) + "/" + std::to_string(first.n);
    size_t mine = 0;
    // Counts the shard's share by the same rule: of 10 items in 4 shards, shard 1 has indexes 0, 4
    // and 8, and shard 3 has 2 and 6. The share is 0 when there are more shards than items.
    for (size_t i = k - 1; i < first.items.size(); i += first.n)
      ++mine;
    if (!shard)
      merged.incomplete.push_back("shard " + name +
                                  " is missing: no results of its " +
                                  std::to_string(mine) + " items");
    else if (!shard->complete && shard->results.size() < mine)
      merged.incomplete.push_back("shard " + name + " (" + shard->source +
                                  ") ended after " +
                                  std::to_string(shard->results.size()) +
                                  " of its " + std::to_string(mine) + " items");
    else if (!shard->complete)
      // Every item is in, those it stopped as unknown: it was interrupted.
      merged.incomplete.push_back("shard " + name + " (" + shard->source +
                                  ") was interrupted");
  }
  for (auto [i, entry] : enumerate(first.items)) {
    unsigned k = unsigned(i) % first.n + 1;
    const ParsedShard *shard = byShard[k - 1];
    std::string shardName =
        "shard " + std::to_string(k) + "/" + std::to_string(first.n);
    json::Object item{{"item", entry.second}, {"line", entry.first}};
    json::Array problems;
    // Without a shard the iterator is only a placeholder; the condition below tests the shard
    // first, so it is not compared or read.
    auto found = shard ? shard->results.find(unsigned(i))
                       : std::map<unsigned, json::Object>::const_iterator();
    if (shard && found != shard->results.end()) {
      const json::Object &result = found->second;
      item["status"] = result.getString("status").value_or("error").str();
      // -1 stands for an exit status that is not known.
      item["exit"] = result.getInteger("exit").value_or(-1);
      item["seconds"] = result.getNumber("seconds").value_or(0);
      if (std::optional<StringRef> message = result.getString("message"))
        item["message"] = message->str();
      if (const json::Array *reported = result.getArray("problems"))
        problems = *reported;
    } else {
      // Never a pass: what no shard decided is an error saying why.
      item["status"] = "error";
      item["exit"] = -1;
      item["seconds"] = 0.0;
      item["message"] =
          shard ? "not decided: " + shardName + " ended before this item"
                : "not run: " + shardName + " left no results";
    }
    // This view points into `item`, so it is set again when the status is replaced, and it is used
    // for counting before further keys are added.
    StringRef status = *item.getString("status");
    if (!is_contained({"pass", "fail", "error", "unknown"}, status)) {
      item["message"] = ("the shard gave the status '" + status + "'").str();
      item["status"] = "error";
      status = "error";
    }
    // The check above leaves four possible words, so the last branch can only mean unknown.
    ++counts[status == "pass"    ? 0
             : status == "fail"  ? 1
             : status == "error" ? 2
                                 : 3];

    item["problems"] = std::move(problems);
    // itemSuite reads the problems from the item, so the suite is built after they are stored and
    // before the item is moved into the report.
    JUnitSuite suite = itemSuite(item);
    merged.junit.push_back(std::move(suite));
    items.push_back(std::move(item));
  }
  // A failure outranks everything else: one failed and three unknown items give 1, while errors or
  // unknowns without a failure give 2.
  merged.exit = counts[1] ? 1 : counts[2] || counts[3] ? 2 : 0;
  merged.report =
      json::Object{{"regression", first.regression},
                   {"directory", first.directory},
                   {"items", std::move(items)},
                   {"totals", json::Object{{"items", first.items.size()},
                                           {"passed", counts[0]},
                                           {"failed", counts[1]},
                                           {"errors", counts[2]},
                                           {"unknown", counts[3]}}},
                   {"exit", merged.exit}};
  return merged;
}

// Takes an item as mergeShards builds it. Problems that are no JSON objects are skipped, and a
// missing status counts as an error.
JUnitSuite orvane::report::itemSuite(const json::Object &item) {
  JUnitSuite suite;
  suite.name = item.getString("item").value_or("").str();
  suite.seconds = item.getNumber("seconds").value_or(0);
  StringRef status = item.getString("status").value_or("error");
  if (const json::Array *problems = item.getArray("problems"))
    for (const json::Value &value : *problems)
      if (const json::Object *problem = value.getAsObject())
        suite.cases.push_back(caseOf(*problem));
  // An item that is not a pass shows so even when no problem of it says
  // so.
  if (status != "pass" && none_of(suite.cases, [&](const JUnitCase &test) {
        return test.status == status;
      })) {
    // The added case bears the item's name. An item with status "error" whose only problem passed
    // gets two cases, the passed one and this one, so the suite does not look green.
    JUnitCase test;
    test.name = suite.name;
    test.status = status.str();
    test.message = item.getString("message").value_or("").str();
    if (test.message.empty())
      test.message = "the checker's exit status is " +
                     std::to_string(item.getInteger("exit").value_or(-1));
    suite.cases.push_back(std::move(test));
  }
  return suite;
}

// Errors and unknowns are named only when there are some, as in "3 passed, 1 failed, 2 unknown (6
// items)". A total that is missing counts as 0.
std::string orvane::report::summaryLine(const json::Object &report) {
  const json::Object *totals = report.getObject("totals");
  auto count = [&](StringRef key) {
    return totals ? totals->getInteger(key).value_or(0) : 0;
  };
  std::string line = std::to_string(count("passed")) + " passed, " +
                     std::to_string(count("failed")) + " failed";
  if (int64_t errors = count("errors"))
    line += ", " + std::to_string(errors) + " errors";
  if (int64_t unknown = count("unknown"))
    line += ", " + std::to_string(unknown) + " unknown";
  return line + " (" + std::to_string(count("items")) + " items)";
}

// The result is again a regression list: the header line and the status after each item start with
// '#', which parseRegressionList drops as comments. If every item passed, only the header line
// remains.
std::optional<std::string> orvane::report::rerunList(StringRef reportText,
                                                     std::string &error) {
  Expected<json::Value> parsed = json::parse(reportText);
  if (!parsed) {
    error = "not a regression's report: " + toString(parsed.takeError());
    return std::nullopt;
  }
  const json::Object *root = parsed->getAsObject();
  const json::Array *items = root ? root->getArray("items") : nullptr;
  std::optional<StringRef> directory =
      root ? root->getString("directory") : std::nullopt;
  if (!items || !directory) {
    error = "not a regression's report: no items and directory";
    return std::nullopt;
  }
  std::string text = "# The items of " +
                     root->getString("regression").value_or("").str() +
                     " that did not pass\n";
  for (const json::Value &value : *items) {
    const json::Object *item = value.getAsObject();
    std::optional<StringRef> name =
        item ? item->getString("item") : std::nullopt;
    std::optional<StringRef> status =
        item ? item->getString("status") : std::nullopt;
    if (!name || !status) {
      error = "not a regression's report: an item without its text and status";
      return std::nullopt;
    }
    if (*status == "pass")
      continue;
    // Item texts join the path and arguments by single spaces, so the first space ends the path
    // and the rest is copied unchanged.
    auto [path, rest] = name->split(' ');
    SmallString<256> absolute(path);
    // A relative path is joined to the directory recorded in the report, so it does not depend on
    // where the new list is stored. "a.mlir --depth=5" with directory "/w" becomes "/w/a.mlir
    // --depth=5  # fail".
    if (!sys::path::is_absolute(path)) {
      absolute = *directory;
      sys::path::append(absolute, path);
    }
    text += absolute.str().str() + (rest.empty() ? "" : " " + rest.str()) +
            "  # " + status->str() + "\n";
  }
  return text;
}
