//===- ClockedOpTest.cpp - Builders and properties of clocked assertions -===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Support/DebugStringHelper.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// A detached block with the values the clocked statements take.
class ClockedOpTest : public ::testing::Test {
protected:
  // The statement operands are block arguments, so they need no defining operation and the block
  // holds no operations until a test builds some. Members initialise in declaration order, so
  // `loc` gets a context that is already constructed.
  ClockedOpTest() : loc(UnknownLoc::get(&context)) {
    context.getOrLoadDialect<VerifDialect>();
    Type i1 = IntegerType::get(&context, 1);
    property = block.addArgument(i1, loc);
    clock = block.addArgument(i1, loc);
    enable = block.addArgument(i1, loc);
  }

  /// The block is detached, so the builder gets the context explicitly.
  OpBuilder builderAtEnd() {
    OpBuilder builder(&context);
    builder.setInsertionPointToEnd(&block);
    return builder;
  }

  // Installs a capture for the duration of this call, runs `check` and returns the last message
  // collected. A check that succeeds by mistake marks the test as failed, but execution still
  // continues to the return.
  std::string diagnosticOf(llvm::function_ref<LogicalResult()> check) {
    test::DiagnosticCapture diagnostics(&context);
    EXPECT_TRUE(failed(check()));
    return diagnostics.last();
  }

  // Members are destroyed in reverse order, so the block and its operations go before the context
  // that owns their types, attributes and locations. Keep the context declared first.
  MLIRContext context;
  Location loc;
  Block block;
  Value property, clock, enable;
};

TEST_F(ClockedOpTest, BuildersBothEdgeFormsAndCompanions) {
  OpBuilder builder = builderAtEnd();
  // This builder starts as a copy of `builder`, with the same insertion point. Both point at the
  // end of the block, so operations made through either one are appended in the order of the
  // calls.
  ImplicitLocOpBuilder implicit(loc, builder);
  StringAttr label = builder.getStringAttr("a1");
  ClockEdgeAttr neg = ClockEdgeAttr::get(&context, ClockEdge::NegEdge);

  // The four calls pair each way of giving the edge (attribute or enum) with each way of giving
  // the location (explicit or from the builder), spread over the three statement kinds.
  auto byAttr = ClockedAssertOp::create(builder, loc, property, neg, clock,
                                        enable, label);
  auto byEnum = ClockedAssumeOp::create(implicit, property, ClockEdge::NegEdge,
                                        clock, Value(), StringAttr());
  auto byAttrImplicit =
      ClockedCoverOp::create(implicit, property, neg, clock, Value(), label);
  auto byEnumLoc =
      ClockedCoverOp::create(builder, loc, property, ClockEdge::BothEdges,
                             clock, enable, StringAttr());

  EXPECT_EQ(byAttr->getOperands(),
            (SmallVector<Value>{property, clock, enable}));
  EXPECT_EQ(byAttr.getEnable(), enable);
  EXPECT_EQ(byAttr.getEdgeAttr(), neg);
  EXPECT_EQ(byAttr.getLabel(), "a1");

  // A null `Value` for the enable adds no operand at all, so the count is 2 (property and clock)
  // and not 3 with an empty slot.
  EXPECT_EQ(byEnum->getNumOperands(), 2u);
  EXPECT_FALSE(byEnum.getEnable());
  EXPECT_EQ(byEnum.getEdgeAttr(), neg);
  EXPECT_EQ(byEnum.getLabel(), std::nullopt);

  EXPECT_EQ(byAttrImplicit->getNumOperands(), 2u);
  EXPECT_EQ(byAttrImplicit.getLabelAttr(), label);
  EXPECT_EQ(byEnumLoc.getEdge(), ClockEdge::BothEdges);
  EXPECT_EQ(byEnumLoc.getClock(), clock);

  // The getters above would also work on a malformed operation, so the verifier has to accept all
  // four separately.
  for (Operation &op : block)
    EXPECT_TRUE(succeeded(verify(&op)));
}

TEST_F(ClockedOpTest, ResultTypesAreAppendedAndRefused) {
  OpBuilder builder = builderAtEnd();
  // The builder takes the result types as given and creates the operation with one result. Only
  // the verifier refuses it, which is why the test can inspect the operation before checking the
  // message.
  auto op = ClockedAssertOp::create(
      builder, loc, TypeRange{builder.getI1Type()}, property,
      ClockEdge::PosEdge, clock, Value(), StringAttr());
  EXPECT_EQ(op->getNumResults(), 1u);
  EXPECT_EQ(diagnosticOf([&] { return verify(op); }),
            "'verif.clocked_assert' op requires zero results");
}

TEST_F(ClockedOpTest, GenericBuilderRefusesTwoEnables) {
  OpBuilder builder = builderAtEnd();
  // This builder has no edge parameter, so the edge travels as a plain named attribute. Reading it
  // back through `getEdge` shows that it reached the place the typed accessor looks in.
  NamedAttribute edge(builder.getStringAttr("edge"),
                      ClockEdgeAttr::get(&context, ClockEdge::PosEdge));
  // The operand list is flat: property is #0, clock is #1 and whatever follows belongs to the
  // optional enable. Here #2 and #3 both land in that group, hence "starting at #2" and "found 2"
  // in the message.
  auto op = ClockedCoverOp::create(builder, loc, TypeRange(),
                                   ValueRange{property, clock, enable, enable},
                                   ArrayRef<NamedAttribute>{edge});
  EXPECT_EQ(op.getEdge(), ClockEdge::PosEdge);
  EXPECT_EQ(diagnosticOf([&] { return verify(op); }),
            "'verif.clocked_cover' op operand group starting at #2 requires "
            "0 or 1 element, but found 2");
}

TEST_F(ClockedOpTest, SettersAndEnableGroup) {
  OpBuilder builder = builderAtEnd();
  auto op = ClockedAssertOp::create(builder, loc, property, ClockEdge::PosEdge,
                                    clock, enable, StringAttr());
  // The setter takes the enum while the check compares attributes. Attributes are uniqued per
  // context, so a freshly requested negedge attribute equals the stored one.
  op.setEdge(ClockEdge::NegEdge);
  EXPECT_EQ(op.getEdgeAttr(), ClockEdgeAttr::get(&context, ClockEdge::NegEdge));
  op.setLabel("x");
  EXPECT_EQ(op.getLabel(), "x");
  EXPECT_TRUE(StringRef(debugString(op)).contains(", negedge "));
  EXPECT_TRUE(StringRef(debugString(op)).contains(" label \"x\" : i1"));
  // Setting `nullopt` removes the attribute and does not store an empty string, so the printed
  // form drops the label clause too.
  op.setLabel(std::nullopt);
  EXPECT_FALSE(op.getLabelAttr());
  EXPECT_FALSE(StringRef(debugString(op)).contains("label"));
  // Clearing the mutable range erases the operand from the operation itself, shrinking the list
  // from three to two while property and clock keep their positions.
  op.getEnableMutable().clear();
  EXPECT_EQ(op->getOperands(), (SmallVector<Value>{property, clock}));
  EXPECT_FALSE(op.getEnable());
}

TEST_F(ClockedOpTest, AdaptorsRequireTheEdge) {
  // The edge in a default-constructed properties object is null. The adaptor has no operation
  // behind it, so `verify` needs a location to report the missing edge.
  ClockedAssertOp::Properties properties;
  ClockedAssertOpAdaptor adaptor(ValueRange{property, clock}, nullptr,
                                 properties);
  EXPECT_EQ(diagnosticOf([&] { return adaptor.verify(loc); }),
            "'verif.clocked_assert' op requires attribute 'edge'");
  ClockedCoverOpAdaptor cover(ValueRange{property, clock});
  EXPECT_EQ(diagnosticOf([&] { return cover.verify(loc); }),
            "'verif.clocked_cover' op requires attribute 'edge'");

  properties.edge = ClockEdgeAttr::get(&context, ClockEdge::BothEdges);
  ClockedAssertOpAdaptor withEdge(ValueRange{property, clock}, nullptr,
                                  properties);
  EXPECT_TRUE(succeeded(withEdge.verify(loc)));
  EXPECT_EQ(withEdge.getEdge(), ClockEdge::BothEdges);
  EXPECT_EQ(withEdge.getLabel(), std::nullopt);
}

TEST(ClockedOpPropertiesTest, FailedConversionKeepsEarlierFields) {
  MLIRContext context;
  Builder builder(&context);
  ClockedAssertOp::Properties props;
  // The edge is valid, but a unit attribute is no string, so conversion fails at the label, after
  // the edge has been taken over.
  auto dict = builder.getDictionaryAttr(
      {builder.getNamedAttr("edge",
                            ClockEdgeAttr::get(&context, ClockEdge::NegEdge)),
       builder.getNamedAttr("label", builder.getUnitAttr())});
  test::DiagnosticCapture diagnostics(&context);
  auto emit = [&] { return emitError(UnknownLoc::get(&context)); };
  EXPECT_TRUE(
      failed(ClockedAssertOp::setPropertiesFromAttr(props, dict, emit)));
  EXPECT_EQ(diagnostics.last(),
            "Invalid attribute `label` in property conversion: unit");
  // A failed conversion does not roll back: the edge is already set and the label is still null.
  // Callers must not assume that `props` is unchanged after a failure. The assertion stops the
  // test before a null edge would be dereferenced.
  ASSERT_TRUE(props.edge);
  EXPECT_EQ(props.edge.getValue(), ClockEdge::NegEdge);
  EXPECT_FALSE(props.label);
}

} // namespace
