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

TEST(ClockEdgeTest, Stringify) {
  EXPECT_EQ(stringifyClockEdge(ClockEdge::PosEdge), "posedge");
  EXPECT_EQ(stringifyClockEdge(ClockEdge::NegEdge), "negedge");
  EXPECT_EQ(stringifyClockEdge(ClockEdge::BothEdges), "edge");
  // The value 3 is the first past BothEdges and 4294967295 is the largest 32-bit value; both must
  // give an empty string, so callers can detect a value that names no edge.
  EXPECT_EQ(stringifyClockEdge(static_cast<ClockEdge>(3)), "");
  EXPECT_EQ(stringifyClockEdge(static_cast<ClockEdge>(4294967295u)), "");
}

TEST(ClockEdgeTest, SymbolizeText) {
  EXPECT_EQ(symbolizeClockEdge("posedge"), ClockEdge::PosEdge);
  EXPECT_EQ(symbolizeClockEdge("negedge"), ClockEdge::NegEdge);
  EXPECT_EQ(symbolizeClockEdge("edge"), ClockEdge::BothEdges);
  // Matching is exact: a capital letter, a leading or trailing space, or empty text gives nullopt
  // instead of a nearby edge.
  for (StringRef text : {"Edge", "posedge ", " negedge", "", "both"})
    EXPECT_EQ(symbolizeClockEdge(text), std::nullopt) << '"' << text.str();
}

// Pins the numeric encoding 0, 1, 2 that the attribute tests below also rely on; renumbering the
// enum breaks them together.
TEST(ClockEdgeTest, SymbolizeNumber) {
  EXPECT_EQ(symbolizeClockEdge(0u), ClockEdge::PosEdge);
  EXPECT_EQ(symbolizeClockEdge(1u), ClockEdge::NegEdge);
  EXPECT_EQ(symbolizeClockEdge(2u), ClockEdge::BothEdges);
  EXPECT_EQ(symbolizeClockEdge(3u), std::nullopt);
  EXPECT_EQ(symbolizeClockEdge(4294967295u), std::nullopt);
}

// The attribute is a builtin integer attribute: no dialect needs loading.
TEST(ClockEdgeAttrTest, ClassofWithoutDialect) {
  MLIRContext context;
  Builder b(&context);
  // Returning the base Attribute keeps the isa check below a runtime test on type and value.
  auto intAttr = [&](Type type, int64_t value) -> Attribute {
    return IntegerAttr::get(type, value);
  };
  Type i32 = b.getI32Type();
  // A match needs both a signless i32 type and a value from 0 to 2. The i64, si32, ui32 and index
  // cases hold 1, a valid edge number, so only their type can reject them; -1 has the right type
  // but is out of range.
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
  // Checked last, so it also proves that none of the isa calls above loaded the dialect.
  EXPECT_TRUE(context.getLoadedDialect("verif") == nullptr);
}

TEST(ClockEdgeAttrTest, GetIsUniquedI32) {
  MLIRContext context;
  ClockEdgeAttr neg = ClockEdgeAttr::get(&context, ClockEdge::NegEdge);
  // Attributes are uniqued per context, so equality compares identity and both sides must use the
  // same context.
  EXPECT_EQ(neg, ClockEdgeAttr::get(&context, ClockEdge::NegEdge));
  EXPECT_NE(neg, ClockEdgeAttr::get(&context, ClockEdge::PosEdge));
  // A hand-built i32 attribute holding 1 is the very same object as the NegEdge attribute.
  EXPECT_EQ(Attribute(neg),
            IntegerAttr::get(IntegerType::get(&context, 32), 1));
  EXPECT_EQ(neg.getValue(), ClockEdge::NegEdge);
  EXPECT_EQ(ClockEdgeAttr::get(&context, ClockEdge::BothEdges).getValue(),
            ClockEdge::BothEdges);
}

} // namespace
