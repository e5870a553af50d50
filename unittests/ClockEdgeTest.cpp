//===- ClockEdgeTest.cpp - Clock edges and the clocked assertions ---------===//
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

TEST(ClockEdge, Stringify) {
  EXPECT_EQ(stringifyClockEdge(ClockEdge::PosEdge), "posedge");
  EXPECT_EQ(stringifyClockEdge(ClockEdge::NegEdge), "negedge");
  EXPECT_EQ(stringifyClockEdge(ClockEdge::BothEdges), "edge");
  EXPECT_EQ(stringifyClockEdge(static_cast<ClockEdge>(3)), "");
  EXPECT_EQ(stringifyClockEdge(static_cast<ClockEdge>(4294967295u)), "");
}

TEST(ClockEdge, SymbolizeText) {
  EXPECT_EQ(symbolizeClockEdge("posedge"), ClockEdge::PosEdge);
  EXPECT_EQ(symbolizeClockEdge("negedge"), ClockEdge::NegEdge);
  EXPECT_EQ(symbolizeClockEdge("edge"), ClockEdge::BothEdges);
  for (StringRef text : {"Edge", "posedge ", " negedge", "", "both"})
    EXPECT_EQ(symbolizeClockEdge(text), std::nullopt) << '"' << text.str();
}

TEST(ClockEdge, SymbolizeNumber) {
  EXPECT_EQ(symbolizeClockEdge(0u), ClockEdge::PosEdge);
  EXPECT_EQ(symbolizeClockEdge(1u), ClockEdge::NegEdge);
  EXPECT_EQ(symbolizeClockEdge(2u), ClockEdge::BothEdges);
  EXPECT_EQ(symbolizeClockEdge(3u), std::nullopt);
  EXPECT_EQ(symbolizeClockEdge(4294967295u), std::nullopt);
}

// The attribute is a builtin integer attribute: no dialect needs loading.
TEST(ClockEdgeAttr, ClassofWithoutDialect) {
  MLIRContext context;
  Builder b(&context);
  auto intAttr = [&](Type type, int64_t value) -> Attribute {
    return IntegerAttr::get(type, value);
  };
  Type i32 = b.getI32Type();
  struct Case {
    Attribute attr;
    bool isEdge;
  } cases[] = {
      {intAttr(i32, 0), true},
      {intAttr(i32, 1), true},
      {intAttr(i32, 2), true},
      {intAttr(i32, 3), false},
      {intAttr(i32, -1), false},
      {intAttr(b.getI64Type(), 1), false},
      {intAttr(IntegerType::get(&context, 32, IntegerType::Signed), 1), false},
      {intAttr(IntegerType::get(&context, 32, IntegerType::Unsigned), 1),
       false},
      {intAttr(b.getIndexType(), 1), false},
      {b.getBoolAttr(true), false},
      {b.getStringAttr("posedge"), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isa<ClockEdgeAttr>(c.attr), c.isEdge) << debugString(c.attr);
  EXPECT_TRUE(context.getLoadedDialect("verif") == nullptr);
}

TEST(ClockEdgeAttr, GetIsUniquedI32) {
  MLIRContext context;
  ClockEdgeAttr neg = ClockEdgeAttr::get(&context, ClockEdge::NegEdge);
  EXPECT_EQ(neg, ClockEdgeAttr::get(&context, ClockEdge::NegEdge));
  EXPECT_NE(neg, ClockEdgeAttr::get(&context, ClockEdge::PosEdge));
  EXPECT_EQ(Attribute(neg),
            IntegerAttr::get(IntegerType::get(&context, 32), 1));
  EXPECT_EQ(neg.getValue(), ClockEdge::NegEdge);
  EXPECT_EQ(ClockEdgeAttr::get(&context, ClockEdge::BothEdges).getValue(),
            ClockEdge::BothEdges);
}

/// A detached block with the values the clocked statements take.
class ClockedOpTest : public ::testing::Test {
protected:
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

  std::string diagnosticOf(llvm::function_ref<LogicalResult()> check) {
    test::DiagnosticCapture diagnostics(&context);
    EXPECT_TRUE(failed(check()));
    return diagnostics.last();
  }

  MLIRContext context;
  Location loc;
  Block block;
  Value property, clock, enable;
};

TEST_F(ClockedOpTest, BuildersBothEdgeFormsAndCompanions) {
  OpBuilder builder = builderAtEnd();
  ImplicitLocOpBuilder implicit(loc, builder);
  StringAttr label = builder.getStringAttr("a1");
  ClockEdgeAttr neg = ClockEdgeAttr::get(&context, ClockEdge::NegEdge);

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

  EXPECT_EQ(byEnum->getNumOperands(), 2u);
  EXPECT_FALSE(byEnum.getEnable());
  EXPECT_EQ(byEnum.getEdgeAttr(), neg);
  EXPECT_EQ(byEnum.getLabel(), std::nullopt);

  EXPECT_EQ(byAttrImplicit->getNumOperands(), 2u);
  EXPECT_EQ(byAttrImplicit.getLabelAttr(), label);
  EXPECT_EQ(byEnumLoc.getEdge(), ClockEdge::BothEdges);
  EXPECT_EQ(byEnumLoc.getClock(), clock);

  for (Operation &op : block)
    EXPECT_TRUE(succeeded(verify(&op)));
}

TEST_F(ClockedOpTest, ResultTypesAreAppendedAndRefused) {
  OpBuilder builder = builderAtEnd();
  auto op = ClockedAssertOp::create(
      builder, loc, TypeRange{builder.getI1Type()}, property,
      ClockEdge::PosEdge, clock, Value(), StringAttr());
  EXPECT_EQ(op->getNumResults(), 1u);
  EXPECT_EQ(diagnosticOf([&] { return verify(op); }),
            "'verif.clocked_assert' op requires zero results");
}

TEST_F(ClockedOpTest, GenericBuilderRefusesTwoEnables) {
  OpBuilder builder = builderAtEnd();
  NamedAttribute edge(builder.getStringAttr("edge"),
                      ClockEdgeAttr::get(&context, ClockEdge::PosEdge));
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
  op.setEdge(ClockEdge::NegEdge);
  EXPECT_EQ(op.getEdgeAttr(), ClockEdgeAttr::get(&context, ClockEdge::NegEdge));
  op.setLabel("x");
  EXPECT_EQ(op.getLabel(), "x");
  EXPECT_TRUE(StringRef(debugString(op)).contains(", negedge "));
  EXPECT_TRUE(StringRef(debugString(op)).contains(" label \"x\" : i1"));
  op.setLabel(std::nullopt);
  EXPECT_FALSE(op.getLabelAttr());
  EXPECT_FALSE(StringRef(debugString(op)).contains("label"));
  op.getEnableMutable().clear();
  EXPECT_EQ(op->getOperands(), (SmallVector<Value>{property, clock}));
  EXPECT_FALSE(op.getEnable());
}

TEST_F(ClockedOpTest, AdaptorsRequireTheEdge) {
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

TEST(ClockedProperties, FailedConversionKeepsEarlierFields) {
  MLIRContext context;
  Builder builder(&context);
  ClockedAssertOp::Properties props;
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
  ASSERT_TRUE(props.edge);
  EXPECT_EQ(props.edge.getValue(), ClockEdge::NegEdge);
  EXPECT_FALSE(props.label);
}

} // namespace
