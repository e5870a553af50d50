//===- RegressionTest.cpp - Regression lists and the merge of shards ------===//
#include "report/Regression.h"

#include "llvm/Support/FormatVariadic.h"
#include "gtest/gtest.h"

using namespace orvane::report;
using llvm::json::Array;
using llvm::json::Object;
using llvm::json::Value;

namespace {

// Takes regression lists through their whole life: parseRegressionList reads a list's text into
// items, shardHeader, shardItemLine and shardEndLine write results as text, mergeShards reads
// those texts back into one report with JUnit suites and an exit status, and rerunList turns that
// report into a list again. The parsing tests work on literal strings, while most of the merge
// tests cut their shards from Fixture, which pairs a list of eight items with made-up results.
// Shard texts stay in memory, so no checker runs and no file is written. Refusals are compared by
// a part of the error message.
TEST(RegressionList, ItemsAndTheirOptions) {
  std::string error;
  std::optional<RegressionList> list =
      parseRegressionList("# nightly\n"
                          "\n"
                          "  models/a.btor2 --depth 30 --timeout=60  # slow\n"
                          "fifo.sby --memory-limit 512 full small\n"
                          "x.aag --engine both --max-steps 9\n"
                          "/abs/design.mlir --module top --depth=4 --prove "
                          "--filter ^p[0-9]\n"
                          "c.btor2 --cover --keep-going\n",
                          error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->items.size(), 5u);
  const RegressionItem &btor = list->items[0];
  EXPECT_EQ(btor.line, 3u);
  EXPECT_EQ(btor.kind, ItemKind::BTOR2);
  // An item's text is rewritten to one form: the option and its value are joined by an equals
  // sign, and the indent, the double blanks and the trailing comment are gone. So "--depth 30
  // --timeout=60" becomes "--depth=30 --timeout=60".
  EXPECT_EQ(btor.text, "models/a.btor2 --depth=30 --timeout=60");
  EXPECT_EQ(btor.timeoutSeconds, 60.0);
  EXPECT_EQ(list->items[1].kind, ItemKind::Project);
  // A project file may be followed by task names; they stay behind the options in the order given.
  EXPECT_EQ(list->items[1].text, "fifo.sby --memory-limit=512 full small");
  EXPECT_EQ(list->items[1].memoryLimitMB, 512u);
  EXPECT_EQ(list->items[2].kind, ItemKind::AIGER);
  EXPECT_EQ(list->items[3].text, "/abs/design.mlir --module=top --depth=4 "
                                 "--prove --filter=^p[0-9]");
  // The digest names the items, not how they were spelled.
  std::optional<RegressionList> respelled = parseRegressionList(
      "models/a.btor2 --depth=30 --timeout 60\nfifo.sby --memory-limit=512 "
      "full small\nx.aag --engine=both --max-steps=9\n/abs/design.mlir "
      "--module=top --depth 4 --prove --filter=^p[0-9]\nc.btor2 --cover "
      "--keep-going\n",
      error);
  ASSERT_TRUE(respelled) << error;
  // The second text also lacks the comment line and the blank line, so its items stand on other
  // line numbers, and the digest must not depend on those either.
  EXPECT_EQ(respelled->digest, list->digest);
}

// Each case holds a list's text and a part of the message that must refuse it. Whether an option
// is accepted depends on the kind of item: --cover is fine for a .btor2 model in the test above
// but refused here for a .sby project, and --engine takes other words for an .aag file than for a
// .btor2 file.
TEST(RegressionList, RefusesWhatAnItemMayNotSay) {
  // Options that run a program or write a file belong to the run, never to
  // a list; each refusal names its line.
  const std::pair<const char *, const char *> cases[] = {
      {"a.btor2 --solver=/bin/sh", "line 1: --solver is not an option"},
      {"a.btor2 --vcd /etc", "--vcd is not an option"},
      {"a.mlir --certificate=x", "--certificate is not an option"},
      {"a.mlir --json", "--json is not an option"},
      {"a.sby --timeout 5", "--timeout is not an option a project file"},
      {"a.aag --module m", "--module is not an option an AIGER model"},
      {"a.sby --cover", "--cover is not an option a project file"},
      {"a.btor2 -j4", "'-j4' is no option"},
      {"a.btor2 task", "'task' is no option"},
      {"a.sby ../x", "'../x' is no option"},
      {"a.sby t --memory-limit=9", "options come before the task names"},
      {"a.btor2 --depth 0", "--depth takes a whole number from 1, not '0'"},
      {"a.btor2 --depth", "--depth needs a value"},
      {"a.btor2 --depth 3 --depth=4", "--depth given twice"},
      {"a.btor2 --timeout=inf", "--timeout takes seconds"},
      {"a.btor2 --engine=z3", "--engine takes auto, bmc, kind or pdr"},
      {"a.aag --engine kind", "--engine takes pdr, bmc or both"},
      {"a.btor2 --prove=yes", "--prove takes no value"},
      {"a.btor2 --filter (", "--filter takes a regular expression"},
      {"design.v", "'design.v' is no work item"},
      {"ok.btor2\nok.btor2", "line 2: repeats the item of line 1"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(parseRegressionList(text, error)) << text;
    // Searches for the message anywhere in the error, as the full text may open with the line
    // number, which just the first and the last case spell out.
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
}

// Exit 0 and 1 settle the status in the cases here, but exit 2 needs a look at the problems: with
// an unknown one among passes it is unknown, with an error among them it is an error. A status
// outside 0 to 2, such as -1 or 139, is an error even when the problem listed has passed.
TEST(RegressionList, ItemStatusFromTheCheckersExit) {
  // Builds the smallest problem list that itemStatus needs here, objects with nothing but a
  // status.
  auto problems = [](std::initializer_list<const char *> statuses) {
    Array array;
    for (const char *status : statuses)
      array.push_back(Object{{"status", status}});
    return array;
  };
  const struct {
    int exit;
    Array problems;
    const char *status;
  } cases[] = {
      {0, problems({"pass", "proved"}), "pass"},
      {1, problems({"pass", "fail", "unknown"}), "fail"},
      {2, problems({"pass", "unknown"}), "unknown"},
      {2, problems({"unknown", "error"}), "error"},
      // Undecided with nothing reported: the run itself went wrong.
      {2, problems({}), "error"},
      {-1, problems({"pass"}), "error"},
      {139, problems({"pass"}), "error"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(itemStatus(c.exit, c.problems), c.status) << c.exit;
}

/// A list of eight items and each one's result: failures, unknowns and
/// errors among passes.
struct Fixture {
  // Runs parallel to results: results[i] belongs to list.items[i], and shard() deals out the items
  // by that index.
  RegressionList list;
  std::vector<ItemResult> results;

  // Fills the list and its results once. The parse is dereferenced without a look at the error, so
  // the text here must stay a valid list of exactly eight items, as many as there are statuses.
  Fixture() {
    std::string error;
    list = *parseRegressionList("a.btor2\nb.btor2 --depth 5\nc.mlir\n"
                                "d.sby t1\nd.sby t2\ne.aag\nf.btor2\n"
                                "g.mlir --prove\n",
                                error);
    // By index: failures at 1 and 7, the unknown at 3, the error at 5, passes at 0, 2, 4 and 6.
    // The tests below rely on these places, both for their totals and for which shard holds which
    // result.
    const char *statuses[] = {"pass", "fail",  "pass", "unknown",
                              "pass", "error", "pass", "fail"};
    for (unsigned i = 0; i < 8; ++i) {
      ItemResult result;
      result.index = i;
      result.status = statuses[i];
      // Keeps the exit in step with the status as itemStatus reads it: 0 for a pass, 1 for a
      // failure, and 2 for both unknown and error.
      result.exit = result.status == "pass"   ? 0
                    : result.status == "fail" ? 1
                                              : 2;
      result.seconds = 0.5 + i;
      if (result.status == "error")
        result.message = "the checker ended by signal 9";
      // A passing item has a problem that is proved, so the item's status and its problem's status
      // are different words; for the others they are the same.
      Object problem{
          {"name", "p" + std::to_string(i)},
          {"status", result.status == "pass" ? "proved" : result.status},
          {"seconds", 0.25 + i}};
      if (result.status == "fail") {
        // The step is the item's own index, 1 or 7, so a merge that swapped the two failures would
        // show up when the JUnit steps are compared.
        problem["step"] = i;
        problem["violated"] = "bad";
      }
      result.problems.push_back(std::move(problem));
      results.push_back(std::move(result));
    }
  }

  /// Shard K of N's results file; `upTo` items of it, and the end line
  /// only when all are in.
  ShardText shard(unsigned k, unsigned n, size_t upTo = ~size_t(0),
                  unsigned secondsShift = 0) const {
    // The header comes before any item line. It carries the list's name, which rerunList later
    // puts in its first line, and the root "/r", which it puts before the relative paths.
    std::string text = shardHeader(list, "nightly.list", "/r", k, n);
    size_t written = 0;
    // In the order the items finished: last first.
    std::vector<ItemResult> mine;
    // Deals the items out in turn: shard k takes indexes k-1, k-1+n and so on. Shard 3 of 3 gets 2
    // and 5; with 11 shards, shards 9 to 11 get none.
    for (size_t i = k - 1; i < results.size(); i += n)
      mine.push_back(results[i]);
    // As the walk runs backwards, upTo keeps the last items of the shard: shard(3, 3, 1) writes
    // index 5 and leaves out index 2.
    for (auto it = mine.rbegin(); it != mine.rend() && written < upTo;
         ++it, ++written) {
      // The shift is made on a copy, so the fixture's own results stay the same for the next
      // shard.
      ItemResult result = *it;
      result.seconds += secondsShift;
      text += shardItemLine(result);
    }
    // A shard with no items is complete as well, since 0 equals 0, and gets its end line. With
    // upTo 0 on a shard of four items the sizes differ, and the text stops after the header.
    if (written == mine.size())
      text += shardEndLine(1.0);
    return {"r" + std::to_string(n) + "/" + shardFileStem(k, n) + ".jsonl",
            text};
  }
};

/// The report without what may differ between runs: the times.
std::string withoutTimes(const Value &value) {
  // The stripping works on a copy, so the caller's report keeps its times. The lambda is held in a
  // std::function because it has to call itself by name for nested values.
  Value copy = value;
  std::function<void(Value &)> strip = [&](Value &v) {
    if (Object *object = v.getAsObject()) {
      // Erased before the loop starts, so that the object does not change while it is walked.
      object->erase("seconds");
      for (auto &entry : *object)
        strip(entry.second);
    } else if (Array *array = v.getAsArray()) {
      for (Value &element : *array)
        strip(element);
    }
  };
  strip(copy);
  // LLVM prints an object's keys in sorted order, so two equal reports give equal text, and a
  // failing comparison shows readable JSON.
  return llvm::formatv("{0:2}", copy).str();
}

// Merges the list as a single shard first, checks that report in detail, and then uses it as the
// measure for each split.
TEST(RegressionMerge, ShardsMergeToTheWholeListsReport) {
  Fixture fixture;
  std::string error;
  // The shift of 7 seconds gives this report other times than the splits below, so the comparison
  // would fail if withoutTimes missed one.
  std::optional<Merged> whole =
      mergeShards({fixture.shard(1, 1, ~size_t(0), 7)}, error);
  ASSERT_TRUE(whole) << error;
  EXPECT_TRUE(whole->incomplete.empty());
  // The failures at indexes 1 and 7 decide the exit, although there is an error and an unknown
  // too.
  EXPECT_EQ(whole->exit, 1);
  const Object &totals = *whole->report.getObject("totals");
  EXPECT_EQ(totals.getInteger("passed"), 4);
  EXPECT_EQ(totals.getInteger("failed"), 2);
  EXPECT_EQ(totals.getInteger("errors"), 1);
  EXPECT_EQ(totals.getInteger("unknown"), 1);
  const Array &items = *whole->report.getArray("items");
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[1].getAsObject()->getString("item"), "b.btor2 --depth=5");
  // Index 3 is "d.sby t1" on the fourth line of the list; lines count from 1.
  EXPECT_EQ(items[3].getAsObject()->getInteger("line"), 4);

  // Any split, its shards given in any order and from several places,
  // merges to the same report, the JUnit suites too.
  for (unsigned n : {2u, 3u, 8u, 11u}) {
    std::vector<ShardText> shards;
    // Gives the shards with the highest number first. The counter is unsigned, and the test for at
    // least 1 ends the loop at 0 before it could wrap around.
    for (unsigned k = n; k >= 1; --k)
      shards.push_back(fixture.shard(k, n));
    std::optional<Merged> merged = mergeShards(shards, error);
    ASSERT_TRUE(merged) << n << ": " << error;
    // A json::Value takes an Object by move, so a copy is handed over; whole->report is needed
    // again for the next split.
    EXPECT_EQ(withoutTimes(Value(Object(merged->report))),
              withoutTimes(Value(Object(whole->report))))
        << n;
    EXPECT_EQ(merged->exit, whole->exit);
    ASSERT_EQ(merged->junit.size(), whole->junit.size());
    // llvm::zip stops at the shorter range, so the sizes are asserted first; otherwise a lost
    // suite would go unseen.
    for (auto [a, b] : llvm::zip(merged->junit, whole->junit)) {
      EXPECT_EQ(a.name, b.name);
      ASSERT_EQ(a.cases.size(), b.cases.size());
      for (auto [x, y] : llvm::zip(a.cases, b.cases)) {
        EXPECT_EQ(x.status, y.status);
        EXPECT_EQ(x.step, y.step);
      }
    }
  }
}

// Writes one complete shard by hand for each case, so that the statuses are the only thing that
// varies.
TEST(RegressionMerge, ExitStatusFollowsTheWorstItem) {
  // A failure outweighs the rest; then an error or unknown; then all pass.
  const std::pair<std::vector<const char *>, int> cases[] = {
      {{"pass", "pass"}, 0},
      {{"pass", "unknown"}, 2},
      {{"error", "pass"}, 2},
      {{"unknown", "fail", "error"}, 1},
  };
  for (const auto &[statuses, exit] : cases) {
    // Each status gets a model of its own, m0.btor2, m1.btor2 and so on, because a list that
    // repeats an item is refused.
    std::string text;
    for (size_t i = 0; i < statuses.size(); ++i)
      text += "m" + std::to_string(i) + ".btor2\n";
    std::string error;
    RegressionList list = *parseRegressionList(text, error);
    std::string shard = shardHeader(list, "l", "/", 1, 1);
    for (auto [i, status] : llvm::enumerate(statuses)) {
      ItemResult result;
      // The merge places a result by this index and not by the order of the lines.
      result.index = unsigned(i);
      result.status = status;
      shard += shardItemLine(result);
    }
    shard += shardEndLine(0);
    std::optional<Merged> merged = mergeShards({{"s", shard}}, error);
    ASSERT_TRUE(merged) << error;
    EXPECT_EQ(merged->exit, exit) << statuses.size();
  }
}

// Checks that an item without a result is reported as an error with a reason, whether its shard is
// absent or stopped early.
TEST(RegressionMerge, WhatNoShardDecidedIsAnErrorNeverAPass) {
  Fixture fixture;
  std::string error;
  // Shard 2 of 3 is missing; shard 3 died after one of its two items
  // (items 3 and 6, written last first), its next line cut short.
  ShardText died = fixture.shard(3, 3, 1);
  // Half of a line for index 2, without its end. It must be dropped and not taken for a pass, so
  // index 2 is expected among the undecided items below.
  died.text += "{\"index\": 2, \"status\": \"pa";
  std::optional<Merged> merged =
      mergeShards({fixture.shard(1, 3), died}, error);
  ASSERT_TRUE(merged) << error;
  ASSERT_EQ(merged->incomplete.size(), 2u);
  // A missing shard is known from the headers of the others, which say how many shards there are.
  // Its share of eight items is indexes 1, 4 and 7.
  EXPECT_EQ(merged->incomplete[0],
            "shard 2/3 is missing: no results of its 3 items");
  EXPECT_EQ(merged->incomplete[1],
            "shard 3/3 (r3/shard-3-of-3.jsonl) ended after 1 of its 2 items");
  const Array &items = *merged->report.getArray("items");
  // The first three belong to shard 2, which left nothing, and the last to shard 3, which did
  // begin; the two cases have different messages.
  const std::pair<unsigned, const char *> undecided[] = {
      {1, "not run: shard 2/3 left no results"},
      {4, "not run: shard 2/3 left no results"},
      {7, "not run: shard 2/3 left no results"},
      {2, "not decided: shard 3/3 ended before this item"},
  };
  for (auto [index, message] : undecided) {
    const Object &item = *items[index].getAsObject();
    EXPECT_EQ(item.getString("status"), "error") << index;
    EXPECT_EQ(item.getString("message"), message) << index;
    // The JUnit report shows it as an error too.
    ASSERT_EQ(merged->junit[index].cases.size(), 1u);
    // An item that was not run still has a suite with one case, so the suites can be indexed like
    // the items.
    EXPECT_EQ(merged->junit[index].cases[0].status, "error");
  }
  // What the shards did decide is kept.
  EXPECT_EQ(items[5].getAsObject()->getString("message"),
            "the checker ended by signal 9");
  EXPECT_EQ(items[0].getAsObject()->getString("status"), "pass");
  // Both failures, 1 and 7, belong to the missing shard 2. Among what is left there are passes, an
  // unknown and errors, so the exit is 2 and not 1.
  EXPECT_EQ(merged->exit, 2);

  // Shards of an all-pass list that leave items undecided never pass.
  Fixture passing;
  for (ItemResult &result : passing.results) {
    result.status = "pass";
    result.exit = 0;
  }
  // Shard 2 has a header but no items and no end line. Its four items, indexes 1, 3, 5 and 7,
  // count as errors.
  merged = mergeShards({passing.shard(1, 2), passing.shard(2, 2, 0)}, error);
  ASSERT_TRUE(merged) << error;
  EXPECT_EQ(merged->exit, 2);
  EXPECT_EQ(merged->report.getObject("totals")->getInteger("errors"), 4);
}

// Each case is a set of shards that must be refused as a whole, with a message that names what
// does not fit, in contrast to an incomplete set, which is merged with errors.
TEST(RegressionMerge, RefusesShardsThatDoNotMakeOneList) {
  Fixture fixture, other;
  std::string error;
  other.list = *parseRegressionList("z.btor2\n", error);
  // Cut to one result to stay parallel to the list of one item; shard() walks over the results.
  other.results.resize(1);
  ShardText notOurs{"junk.jsonl", "{\"problems\": []}\n"};
  // Shard 1 of 2 holds indexes 0, 2, 4 and 6, of which the last two are written. The end line
  // added next claims that it is complete, and the first item it lacks is index 0, called item 1
  // in the message.
  ShardText lying = fixture.shard(1, 2, 2);
  lying.text += shardEndLine(0);
  ShardText foreign = fixture.shard(2, 2);
  // Index 6 belongs to shard 1 of 2, so the changed line is foreign to this shard. The search
  // relies on shardItemLine writing no blank after the colon; without a match, replace would
  // throw.
  foreign.text.replace(foreign.text.find("\"index\":7"), 9, "\"index\":6");
  const std::pair<std::vector<ShardText>, const char *> cases[] = {
      {{fixture.shard(1, 2), fixture.shard(2, 2), fixture.shard(2, 2)},
       "shard 2/2 is given twice: r2/shard-2-of-2.jsonl and "
       "r2/shard-2-of-2.jsonl"},
      {{fixture.shard(1, 2), fixture.shard(2, 3)}, "different splits"},
      {{fixture.shard(1, 1), other.shard(1, 1)}, "shards of different lists"},
      {{notOurs}, "junk.jsonl: not the results of a regression shard"},
      {{lying}, "complete without item 1"},
      {{foreign}, "a result of an item outside shard 2/2"},
      {{}, "no shard's results"},
  };
  for (const auto &[shards, message] : cases) {
    EXPECT_FALSE(mergeShards(shards, error)) << message;
    EXPECT_NE(error.find(message), std::string::npos)
        << message << ": " << error;
  }
}

// Goes from the merged report to a list and back through the parser, so the two formats have to
// stay in step.
TEST(RegressionMerge, RerunListHasWhatDidNotPass) {
  Fixture fixture;
  std::string error;
  std::optional<Merged> merged = mergeShards({fixture.shard(1, 1)}, error);
  ASSERT_TRUE(merged) << error;
  // rerunList reads the report as JSON text, so the merged object is printed first.
  std::optional<std::string> list = rerunList(
      llvm::formatv("{0}", Value(Object(merged->report))).str(), error);
  ASSERT_TRUE(list) << error;
  // The items keep the order of the list. The relative paths get the root from the shard header,
  // and the status follows as a comment, which the parser skips when the list is read again.
  EXPECT_EQ(*list, "# The items of nightly.list that did not pass\n"
                   "/r/b.btor2 --depth=5  # fail\n"
                   "/r/d.sby t1  # unknown\n"
                   "/r/e.aag  # error\n"
                   "/r/g.mlir --prove  # fail\n");
  // It is a list again, of those items.
  std::optional<RegressionList> again = parseRegressionList(*list, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->items.size(), 4u);
  // Valid JSON with problems but without a list's items is refused.
  EXPECT_FALSE(rerunList("{\"problems\": []}", error));
}

} // namespace
