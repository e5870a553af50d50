//===- GenericBuilderTest.cpp - The generic builders of every dialect -----===//
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/MLIRContext.h"
#include "gtest/gtest.h"

#include <functional>

using namespace mlir;
using namespace orvane;

namespace {

/// A generic build with an attribute of the wrong class: each case names the
/// operation, the attribute, and builds it.
struct WrongClassCase {
  const char *op;
  const char *attribute;
  std::function<void(OpBuilder &, Location, NamedAttribute)> build;
};

template <typename OpT> auto generic(TypeRange resultTypes = {}) {
  return [resultTypes](OpBuilder &builder, Location loc, NamedAttribute attr) {
    OpT::create(builder, loc, resultTypes, ValueRange(), {attr});
  };
}

template <typename OpT> auto inferred() {
  return [](OpBuilder &builder, Location loc, NamedAttribute attr) {
    OpT::create(builder, loc, ValueRange(), {attr});
  };
}

// Before the process ends, the diagnostic says at the operation's location
// which attribute was refused.
TEST(GenericBuilderDeathTest, WrongAttributeClassIsReportedThenFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const WrongClassCase cases[] = {
      {"verif.assert", "label", generic<verif::AssertOp>()},
      {"verif.clocked_cover", "label", generic<verif::ClockedCoverOp>()},
      {"verif.formal", "sym_name", generic<verif::FormalOp>()},
      {"verif.bmc", "bound", inferred<verif::BoundedModelCheckingOp>()},
      {"verif.has_been_reset", "async", inferred<verif::HasBeenResetOp>()},
      {"hw.constant", "value", inferred<hw::ConstantOp>()},
      {"hw.module", "sym_name", generic<hw::HWModuleOp>()},
      {"ltl.clock", "edge", generic<ltl::ClockOp>()},
      {"ltl.boolean_constant", "value", inferred<ltl::BooleanConstantOp>()},
      {"seq.const_clock", "value", generic<seq::ConstClockOp>()},
      {"seq.compreg", "initial", generic<seq::CompRegOp>()},
  };
  for (const WrongClassCase &c : cases) {
    SCOPED_TRACE(c.op);
    MLIRContext context;
    context.loadDialect<verif::VerifDialect, seq::SeqDialect>();
    OpBuilder builder(&context);
    Location loc = FileLineColLoc::get(&context, "built.mlir", 3, 7);
    // A dictionary is of the wrong class for every inherent attribute here.
    NamedAttribute bad(builder.getStringAttr(c.attribute),
                       builder.getDictionaryAttr({}));
    std::string expected =
        std::string("\"built\\.mlir\":3:7\\): error: Invalid attribute `") +
        c.attribute + "` in property conversion.*Property conversion failed\\.";
    EXPECT_DEATH(c.build(builder, loc, bad), expected);
  }
}

} // namespace
