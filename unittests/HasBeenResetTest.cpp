//===- HasBeenResetTest.cpp - Builders and folds of has_been_reset --------===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "gtest/gtest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

// Builds `verif.has_been_reset` operations from shared i1 operands and checks what they store, how
// they verify and when they fold to false. The constructor prepares two opaque values and one
// constant, and the tests choose among them to decide what the folder can know. `fold` turns those
// operands into attributes and calls the operation's folder directly, and `foldsToFalse` reduces
// the outcome to a yes or no. Verifier messages end up in `diagnostics`, which the tests read
// after calling `verify`.
class HasBeenResetTest : public ::testing::Test {
protected:
  HasBeenResetTest()
      : module(ModuleOp::create(UnknownLoc::get(loadedContext()))), b(&context),
        loc(b.getUnknownLoc()) {
    b.setInsertionPointToEnd(module->getBody());
    i1 = b.getI1Type();
    // Non-constant operands: results of operations the folder cannot see
    // through.
    OperationState state(loc, "verif.symbolic_value");
    // The same state is used for two creations, which gives two separate operations, so `clock`
    // and `reset` are distinct values and a builder that swapped them would be noticed.
    state.addTypes({i1});
    clock = b.create(state)->getResult(0);
    reset = b.create(state)->getResult(0);
    // The constant is true while the expected fold result is false, so a folder that merely
    // returned its constant operand would fail the tests.
    constant = hw::ConstantOp::create(b, loc, i1, b.getBoolAttr(true));
  }

  // Called from the initializer list, because `module` is initialized before the constructor body
  // runs. The dialect is thus loaded before the body creates any verif or hw operation.
  MLIRContext *loadedContext() {
    context.getOrLoadDialect<VerifDialect>();
    return &context;
  }

  /// Folds `op` as the folding driver would, with `constant` known for the
  /// operands that are hw constants.
  static LogicalResult fold(HasBeenResetOp op,
                            SmallVectorImpl<OpFoldResult> &results) {
    // One entry per operand, in operand order. A null attribute tells the folder that the value is
    // unknown.
    SmallVector<Attribute> operands;
    for (Value operand : op->getOperands()) {
      auto c = operand.getDefiningOp<hw::ConstantOp>();
      operands.push_back(c ? c.getValueAttr() : Attribute());
    }
    return op->fold(operands, results);
  }

  // Answers true only for a successful fold with exactly one result that is the boolean attribute
  // false. A result that is a `Value` becomes a null attribute in the inner cast, which the outer
  // cast tolerates. A false answer therefore covers both no fold and a fold to something else.
  static bool foldsToFalse(HasBeenResetOp op) {
    SmallVector<OpFoldResult> results;
    if (failed(fold(op, results)) || results.size() != 1)
      return false;
    auto attr = dyn_cast_if_present<BoolAttr>(dyn_cast<Attribute>(results[0]));
    return attr && !attr.getValue();
  }

  MLIRContext context;
  OwningOpRef<ModuleOp> module;
  OpBuilder b;
  Location loc;
  Type i1;
  Value clock, reset, constant;
  test::DiagnosticCapture capture{&context};
  std::vector<std::string> &diagnostics = capture.messages;
};

TEST_F(HasBeenResetTest, Builders) {
  ImplicitLocOpBuilder ib(loc, b);
  BoolAttr yes = b.getBoolAttr(true);
  HasBeenResetOp::Properties props;
  props.async = yes;
  NamedAttribute named(b.getStringAttr("async"), yes);
  // Every entry spells the same operation: the same operands, an i1 result and `async` set to
  // true. The forms differ in whether the result type is given or inferred, and whether the flag
  // comes as an attribute, a bool, a named attribute or properties.
  SmallVector<HasBeenResetOp> ops = {
      HasBeenResetOp::create(b, loc, i1, clock, reset, yes),
      HasBeenResetOp::create(b, loc, clock, reset, yes),
      HasBeenResetOp::create(b, loc, TypeRange{i1}, clock, reset, yes),
      HasBeenResetOp::create(b, loc, i1, clock, reset, true),
      HasBeenResetOp::create(b, loc, clock, reset, true),
      HasBeenResetOp::create(b, loc, TypeRange{i1}, clock, reset, true),
      HasBeenResetOp::create(b, loc, TypeRange{i1}, ValueRange{clock, reset},
                             ArrayRef<NamedAttribute>{named}),
      HasBeenResetOp::create(b, loc, ValueRange{clock, reset},
                             ArrayRef<NamedAttribute>{named}),
      HasBeenResetOp::create(b, loc, TypeRange{i1}, ValueRange{clock, reset},
                             props),
      HasBeenResetOp::create(b, loc, ValueRange{clock, reset}, props),
      HasBeenResetOp::create(ib, clock, reset, yes),
      HasBeenResetOp::create(ib, clock, reset, true),
      HasBeenResetOp::create(ib, ValueRange{clock, reset}, props),
  };
  for (auto [index, op] : llvm::enumerate(ops)) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getClock(), clock);
    EXPECT_EQ(op.getReset(), reset);
    EXPECT_TRUE(op.getAsync());
    EXPECT_EQ(op.getType(), i1);
    EXPECT_TRUE(succeeded(verify(op)));
  }
  EXPECT_TRUE(diagnostics.empty());

  // A synchronous flag from a plain bool, and its setter.
  auto sync = HasBeenResetOp::create(b, loc, clock, reset, false);
  EXPECT_FALSE(sync.getAsync());
  // A false flag is stored as an explicit attribute. That differs from an absent one, which the
  // verifier refuses.
  EXPECT_EQ(sync.getAsyncAttr(), b.getBoolAttr(false));
  sync.setAsync(true);
  EXPECT_EQ(sync.getAsyncAttr(), yes);
}

TEST_F(HasBeenResetTest, ExplicitResultTypeIsChecked) {
  // The builder accepts the type it is given, and the mismatch shows up only when the operation is
  // verified.
  auto op = HasBeenResetOp::create(b, loc, b.getI8Type(), clock, reset, true);
  EXPECT_TRUE(failed(verify(op)));
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics.front(),
            "'verif.has_been_reset' op result #0 must be 1-bit signless "
            "integer, but got 'i8'");
}

TEST_F(HasBeenResetTest, Fold) {
  struct Case {
    const char *what;
    bool constClock, constReset, async, folds;
  };
  // A constant reset folds with either flag, while a constant clock folds only when the reset is
  // synchronous: without clock edges a synchronous reset is not sampled, but an asynchronous one
  // can still take effect. For "constant clock, async" the folder sees the operands {true, null}
  // and must decline.
  const Case cases[] = {
      {"constant reset, sync", false, true, false, true},
      {"constant reset, async", false, true, true, true},
      {"both constant, async", true, true, true, true},
      {"constant clock, sync", true, false, false, true},
      {"constant clock, async", true, false, true, false},
      {"nothing constant, sync", false, false, false, false},
      {"nothing constant, async", false, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto op = HasBeenResetOp::create(b, loc, c.constClock ? constant : clock,
                                     c.constReset ? constant : reset, c.async);
    EXPECT_EQ(foldsToFalse(op), c.folds);
  }
}

TEST_F(HasBeenResetTest, CreateOrFoldMaterializesHWConstant) {
  // The fold yields only an attribute, so the dialect must materialize it as an operation. The
  // result has to be a new hw.constant of value 0, not the true constant passed in as the reset.
  Value folded = b.createOrFold<HasBeenResetOp>(loc, clock, constant, true);
  auto c = folded.getDefiningOp<hw::ConstantOp>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c.getType(), i1);
  EXPECT_TRUE(c.getValue().isZero());

  // A constant clock with an asynchronous reset does not fold, so the operation itself is kept and
  // returned.
  Value kept = b.createOrFold<HasBeenResetOp>(loc, constant, reset, true);
  EXPECT_TRUE(kept.getDefiningOp<HasBeenResetOp>());
}

// The generic builder may leave `async` out; such a flag does not verify,
// but folding it must not read the missing property.
TEST_F(HasBeenResetTest, FoldWithoutAsync) {
  // With a constant clock the outcome depends on the flag, so a missing flag must make the fold
  // fail and leave the result list empty.
  auto constantClock =
      HasBeenResetOp::create(b, loc, ValueRange{constant, reset});
  ASSERT_FALSE(constantClock.getAsyncAttr());
  SmallVector<OpFoldResult> results;
  EXPECT_TRUE(failed(fold(constantClock, results)));
  EXPECT_TRUE(results.empty());

  // A constant reset settles the result whatever the flag is, so this fold succeeds even without
  // it.
  auto constantReset =
      HasBeenResetOp::create(b, loc, ValueRange{constant, constant});
  EXPECT_TRUE(foldsToFalse(constantReset));

  EXPECT_TRUE(failed(verify(constantClock)));
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics.front(),
            "'verif.has_been_reset' op requires attribute 'async'");
}

} // namespace
