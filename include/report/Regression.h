//===- Regression.h - Regression lists and their shards' merge -*- C++ -*-===//
//
// A regression is a list of work items (a project task, a BTOR2 or AIGER
// model, the problems of an IR file), each with its options. A run decides
// one shard of the list (every N-th item from the K-th) and journals each
// item's result in a file of its own as soon as it is in, so that a shard
// that dies leaves what it finished. The merge puts the shards' results
// back in list order: the report a run of the whole list on one machine
// writes.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_REGRESSION_H
#define ORVANE_REPORT_REGRESSION_H

#include "report/JUnit.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/JSON.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::report {

enum class ItemKind { IR, BTOR2, AIGER, Project };

struct RegressionItem {
  /// The item's line in the list.
  unsigned line = 0;
  ItemKind kind = ItemKind::IR;
  /// As written: relative to the list's directory unless absolute.
  std::string path;
  /// Its options, each as `--name` or `--name=value`, then (for a project
  /// file) its task names.
  std::vector<std::string> args;
  /// The path and the arguments, one blank apart: the item's name in
  /// reports.
  std::string text;
  /// Its per-item limits when the item sets them.
  std::optional<double> timeoutSeconds;
  std::optional<unsigned> memoryLimitMB;
};

struct RegressionList {
  std::vector<RegressionItem> items;
  /// Names the items (their text, in order): shards of one list agree on it.
  std::string digest;
};

/// Reads a list: one item a line, `PATH [OPTION...] [TASK...]`, blank lines
/// and `#` comments skipped. Only the options of the allow-list, with
/// values of their form, are taken; on any other `error` names the line.
std::optional<RegressionList> parseRegressionList(llvm::StringRef text,
                                                  std::string &error);

/// What came of one item.
struct ItemResult {
  unsigned index = 0;
  /// `pass`, `fail`, `error` or `unknown`.
  std::string status = "error";
  /// The checker's exit status for the item, -1 when it has none.
  int exit = -1;
  double seconds = 0;
  /// Why, for an item that is an error or unknown as a whole.
  std::string message;
  /// The problems as the checker reported them.
  llvm::json::Array problems;
};

llvm::json::Value toJSON(const ItemResult &result);

/// The item's status from the checker's exit status and its problems': 1 a
/// failure, 0 a pass, 2 unknown when every problem not passed is unknown,
/// else an error; any other an error.
std::string itemStatus(int exit, const llvm::json::Array &problems);

/// The lines of a shard's results file: the header (the whole list, so that
/// the merge can name the items of a shard that left nothing), one line per
/// item as it is decided, and the last line once every item is in.
std::string shardHeader(const RegressionList &list, llvm::StringRef name,
                        llvm::StringRef directory, unsigned k, unsigned n);
std::string shardItemLine(const ItemResult &result);
std::string shardEndLine(double seconds);

/// `shard-K-of-N.jsonl` (and `.xml` for its JUnit report).
std::string shardFileStem(unsigned k, unsigned n);

/// A shard's results file: where it was read from, and its text.
struct ShardText {
  std::string source;
  std::string text;
};

struct Merged {
  /// The JSON document: `regression`, `directory`, `items` in list order,
  /// `totals`, `exit`.
  llvm::json::Object report;
  /// One suite per item, a case per problem.
  std::vector<JUnitSuite> junit;
  /// 1 when an item fails; else 2 when one is an error or unknown; else 0.
  int exit = 0;
  /// Shards that are missing or ended early, in words, one per shard.
  std::vector<std::string> incomplete;
};

/// Merges the results of all N shards of one list. The items of a missing
/// shard, and those a shard did not finish, are errors saying so. Shards of
/// different lists or splits, a shard given twice, and a file that is no
/// shard's results make it fail with `error` naming them.
std::optional<Merged> mergeShards(llvm::ArrayRef<ShardText> shards,
                                  std::string &error);

/// An item of a merged report (`item`, `status`, `exit`, `seconds`,
/// `message`, `problems`) as a JUnit suite: a case per problem, and one
/// for the item itself when it did not pass and no problem says so.
JUnitSuite itemSuite(const llvm::json::Object &item);

/// The summary line of a merged report: `N passed, M failed[, K errors][,
/// U unknown]` items.
std::string summaryLine(const llvm::json::Object &report);

/// From a merged report, a list of the items that did not pass, each path
/// made absolute from the list's directory; nullopt with `error` set when
/// the text is no merged report.
std::optional<std::string> rerunList(llvm::StringRef reportText,
                                     std::string &error);

} // namespace orvane::report

#endif // ORVANE_REPORT_REGRESSION_H
