//===- CanonicalizationTest.cpp - Patterns of the assertion statements ----===//
#include "verif/VerifOps.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Rewrite/FrozenRewritePatternSet.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"
#include "gtest/gtest.h"

#include <map>

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// The patterns of each statement, in the order its hook adds them.
const std::pair<StringRef, std::vector<std::string>> expectedPatterns[] = {
    {"verif.assert",
     {"(anonymous namespace)::EraseIfEnableFalse<orvane::verif::AssertOp>",
      "(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::AssertOp>",
      "(anonymous namespace)::RemoveEnableTrue<orvane::verif::AssertOp>",
      "(anonymous namespace)::LowerToClocked<orvane::verif::ClockedAssertOp, "
      "orvane::verif::AssertOp>"}},
    {"verif.assume",
     {"(anonymous namespace)::EraseIfEnableFalse<orvane::verif::AssumeOp>",
      "(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::AssumeOp>",
      "(anonymous namespace)::RemoveEnableTrue<orvane::verif::AssumeOp>",
      "(anonymous namespace)::LowerToClocked<orvane::verif::ClockedAssumeOp, "
      "orvane::verif::AssumeOp>"}},
    {"verif.cover",
     {"(anonymous namespace)::RemoveEnableTrue<orvane::verif::CoverOp>",
      "(anonymous namespace)::LowerToClocked<orvane::verif::ClockedCoverOp, "
      "orvane::verif::CoverOp>"}},
    {"verif.clocked_assert",
     {"(anonymous namespace)::RemoveEnableTrue<orvane::verif::ClockedAssertOp>",
      "(anonymous namespace)::EraseIfEnableFalse<orvane::verif::"
      "ClockedAssertOp>",
      "(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::"
      "ClockedAssertOp>"}},
    {"verif.clocked_assume",
     {"(anonymous namespace)::RemoveEnableTrue<orvane::verif::ClockedAssumeOp>",
      "(anonymous namespace)::EraseIfEnableFalse<orvane::verif::"
      "ClockedAssumeOp>",
      "(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::"
      "ClockedAssumeOp>"}},
    {"verif.clocked_cover",
     {"(anonymous namespace)::RemoveEnableTrue<orvane::verif::"
      "ClockedCoverOp>"}},
};

/// One statement per pattern, in the order of `expectedPatterns`, each
/// labelled with its pattern's position and matched by that pattern only.
constexpr StringLiteral statements = R"mlir(
hw.module @m {
^bb0(%p: i1, %clk: i1, %s: !ltl.sequence):
  %t = hw.constant true
  %f = hw.constant false
  %c = ltl.clock %s, posedge %clk : !ltl.sequence
  verif.assert %p if %f label "0" : i1
  verif.assert %t label "1" : i1
  verif.assert %p if %t label "2" : i1
  verif.assert %c label "3" : !ltl.sequence
  verif.assume %p if %f label "4" : i1
  verif.assume %t label "5" : i1
  verif.assume %p if %t label "6" : i1
  verif.assume %c label "7" : !ltl.sequence
  verif.cover %p if %t label "8" : i1
  verif.cover %c label "9" : !ltl.sequence
  verif.clocked_assert %p if %t, posedge %clk label "10" : i1
  verif.clocked_assert %p if %f, posedge %clk label "11" : i1
  verif.clocked_assert %t, posedge %clk label "12" : i1
  verif.clocked_assume %p if %t, posedge %clk label "13" : i1
  verif.clocked_assume %p if %f, posedge %clk label "14" : i1
  verif.clocked_assume %t, posedge %clk label "15" : i1
  verif.clocked_cover %p if %t, posedge %clk label "16" : i1
}
)mlir";

// Ties three numberings together: the position of a pattern name in `allNames`, the label of a
// statement in `statements`, and the index used by the loops below. Adding a pattern in the middle
// of the table means renumbering the labels after it.
class CanonicalizationTest : public ::testing::Test {
protected:
  CanonicalizationTest() {
    context.getOrLoadDialect<VerifDialect>();
    // Flattens the table in its own order: the assert patterns get 0 to 3, assume 4 to 7, cover 8
    // and 9, clocked assert 10 to 12, clocked assume 13 to 15 and clocked cover 16, which makes 17
    // names.
    for (const auto &[op, names] : expectedPatterns)
      llvm::append_range(allNames, names);
  }

  /// The canonicalization patterns of the six statements.
  RewritePatternSet collect() {
    // Builds a new set on each call, because freezing a set takes over its patterns and a test
    // that freezes twice needs two of them.
    RewritePatternSet patterns(&context);
    AssertOp::getCanonicalizationPatterns(patterns, &context);
    AssumeOp::getCanonicalizationPatterns(patterns, &context);
    CoverOp::getCanonicalizationPatterns(patterns, &context);
    ClockedAssertOp::getCanonicalizationPatterns(patterns, &context);
    ClockedAssumeOp::getCanonicalizationPatterns(patterns, &context);
    ClockedCoverOp::getCanonicalizationPatterns(patterns, &context);
    return patterns;
  }

  /// The names of the patterns that survive the filters, per root.
  std::map<std::string, std::vector<std::string>>
  frozenNames(const FrozenRewritePatternSet &frozen) {
    // A root enters the map only when one of its patterns survived, so a root filtered down to
    // nothing is absent rather than listed with an empty vector. Patterns that match any operation
    // are kept elsewhere in the frozen set and would not appear here.
    std::map<std::string, std::vector<std::string>> names;
    for (const auto &[root, patterns] : frozen.getOpSpecificNativePatterns())
      for (const RewritePattern *pattern : patterns)
        names[root.getStringRef().str()].push_back(
            pattern->getDebugName().str());
    return names;
  }

  /// Canonicalizes the statements under the given filters and gives, per
  /// label, the name and operand count of each statement left.
  std::map<std::string, std::pair<std::string, unsigned>>
  rewrite(ArrayRef<std::string> disabled, ArrayRef<std::string> enabled) {
    // Parsed anew for each call, since the greedy driver changes the module in place and every
    // filter must start from the same statements.
    OwningOpRef<ModuleOp> module =
        parseSourceString<ModuleOp>(statements, &context);
    EXPECT_TRUE(module);
    // An empty `enabled` list means no restriction, while a list with a name admits just the
    // patterns with that name. `disabled` removes patterns in either case.
    FrozenRewritePatternSet frozen(collect(), disabled, enabled);
    EXPECT_TRUE(succeeded(applyPatternsGreedily(*module, frozen)));
    std::map<std::string, std::pair<std::string, unsigned>> left;
    // Name and operand count are enough to see each kind of rewrite: an erased statement is
    // missing, a removed enable lowers the count (2 to 1 for `verif.assert`), and lowering to the
    // clocked form changes the name. Operations without a label, such as the constants, are
    // skipped.
    module->walk([&](Operation *op) {
      if (auto label = op->getAttrOfType<StringAttr>("label"))
        left[label.str()] = {op->getName().getStringRef().str(),
                             op->getNumOperands()};
    });
    return left;
  }

  MLIRContext context;
  std::vector<std::string> allNames;
};

// Works on the set before freezing, where the patterns still stand in the order the hooks added
// them. That order is compared per root, so the sequence in which `collect` calls the hooks does
// not matter.
TEST_F(CanonicalizationTest, NamesOrderAndShape) {
  RewritePatternSet patterns = collect();
  std::map<std::string, std::vector<std::string>> names;
  for (const std::unique_ptr<RewritePattern> &pattern :
       patterns.getNativePatterns()) {
    EXPECT_EQ(pattern->getBenefit(), PatternBenefit(1));
    EXPECT_TRUE(pattern->getGeneratedOps().empty());
    EXPECT_TRUE(pattern->getDebugLabels().empty());
    // Must stop the test on failure, because the next statement dereferences the root kind.
    ASSERT_TRUE(pattern->getRootKind().has_value());
    names[pattern->getRootKind()->getStringRef().str()].push_back(
        pattern->getDebugName().str());
  }
  // Together with the comparison below this leaves no room for a pattern on some other root: the
  // table accounts for all 17.
  EXPECT_EQ(patterns.getNativePatterns().size(), 17u);
  for (const auto &[op, expected] : expectedPatterns)
    EXPECT_EQ(names[op.str()], expected) << op.str();
}

// Each name selects exactly its pattern, through both filter lists.
TEST_F(CanonicalizationTest, FrozenSetFiltersByName) {
  for (const std::string &name : allNames) {
    // The first set lists the name as disabled and the second lists it as the only one enabled. If
    // two patterns shared a debug name, 15 instead of 16 would be kept and 2 instead of 1
    // selected.
    auto withoutIt = frozenNames(FrozenRewritePatternSet(collect(), {name}));
    auto onlyIt = frozenNames(FrozenRewritePatternSet(collect(), {}, {name}));
    size_t kept = 0, selected = 0;
    for (const auto &[root, names] : withoutIt) {
      kept += names.size();
      EXPECT_FALSE(llvm::is_contained(names, name)) << name;
    }
    // One root with one pattern is expected, so each vector found must hold just this name; the
    // total below makes sure that there is such a vector at all.
    for (const auto &[root, names] : onlyIt) {
      selected += names.size();
      EXPECT_EQ(names, std::vector<std::string>{name});
    }
    EXPECT_EQ(kept, 16u) << name;
    EXPECT_EQ(selected, 1u) << name;
  }
}

// Disabling a pattern keeps exactly its statement as it was; enabling it
// alone rewrites exactly its statement.
TEST_F(CanonicalizationTest, FilteredPatternsRewrite) {
  // No pattern is called "none", so this run has no pattern active. The baseline still goes
  // through the same parser and driver, which keeps everything but the patterns equal in the
  // comparison.
  const auto original = rewrite({}, {"none"});
  ASSERT_EQ(original.size(), allNames.size());
  // Counts a statement as changed when it is gone or when its name or operand count differs from
  // the baseline. The test for absence comes first, as the iterator may not be dereferenced at the
  // end.
  auto changed = [&](const auto &after, size_t index) {
    auto it = after.find(std::to_string(index));
    return it == after.end() || it->second != original.at(it->first);
  };
  for (size_t index = 0; index < allNames.size(); ++index) {
    const std::string &name = allNames[index];
    // For index 2, `verif.assert %p if %t`, the first run keeps its two operands while the other
    // 16 statements change. The second run drops the enable of statement 2 and leaves the rest
    // alone.
    auto disabled = rewrite({name}, {});
    auto enabled = rewrite({}, {name});
    // Every statement is looked at for every pattern, so a pattern that also matches a neighbour's
    // statement is caught, not just one that misses its own.
    for (size_t other = 0; other < allNames.size(); ++other) {
      EXPECT_EQ(changed(disabled, other), other != index)
          << name << " disabled, statement " << other;
      EXPECT_EQ(changed(enabled, other), other == index)
          << name << " enabled, statement " << other;
    }
  }
}

} // namespace
