//===- MiscOpsApiTest.cpp - Strings, parents and asm hooks via the C++ API ===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

// Builds format, print and other verif operations through the C++ API and compares the verifier's
// messages with the expected text. The fixture supplies a function whose two arguments are an i8
// and a string hidden behind aliases, and tests insert before its return. Tests that verify the
// whole module must first erase the operations they made invalid on purpose, since one leftover
// would spoil the result.
class MiscOpsApiTest : public ::testing::Test {
protected:
  MiscOpsApiTest() : builder(&context), loc(builder.getUnknownLoc()) {
    context.loadDialect<VerifDialect, func::FuncDialect>();
    stringType = hw::StringType::get(&context);
    // Two aliases are nested, `s2` around `s1` around the string type, so a check that looks
    // through just one level would still see an alias.
    aliasType = hw::TypeAliasType::get(
        &context, builder.getStringAttr("s2"),
        hw::TypeAliasType::get(&context, builder.getStringAttr("s1"),
                               stringType));
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
    auto func = func::FuncOp::create(
        builder, loc, "f",
        builder.getFunctionType({builder.getI8Type(), aliasType}, {}));
    Block *entry = func.addEntryBlock();
    byte = entry->getArgument(0);
    aliased = entry->getArgument(1);
    builder.setInsertionPointToStart(entry);
    // The return is created first and the builder then placed in front of it. Everything a test
    // adds lands before the terminator, in order of creation, which keeps the function valid.
    builder.setInsertionPoint(func::ReturnOp::create(builder, loc));
  }

  // The order matters: the builder needs the context, and `loc` is obtained from the builder.
  MLIRContext context;
  OpBuilder builder;
  Location loc;
  Type stringType, aliasType;
  OwningOpRef<ModuleOp> module;
  Value byte, aliased;
};

TEST_F(MiscOpsApiTest, FormatBuildersInferTheStringType) {
  // No result type is passed, so the builder has to infer the plain string type, never an alias of
  // it.
  auto fromText =
      FormatVerilogStringOp::create(builder, loc, "x=%d", ValueRange{byte});
  EXPECT_EQ(fromText.getType(), stringType);
  EXPECT_EQ(fromText.getFormatString(), "x=%d");
  fromText.setFormatString("y=%d");
  EXPECT_EQ(fromText.getFormatStringAttr(), builder.getStringAttr("y=%d"));

  ImplicitLocOpBuilder implicit(loc, builder);
  auto fromAttr = FormatVerilogStringOp::create(
      implicit, implicit.getStringAttr("none"), ValueRange());
  EXPECT_EQ(fromAttr.getType(), stringType);
  EXPECT_EQ(fromAttr->getNumOperands(), 0u);

  // An alias result passes the string check and then differs from the
  // inferred type; a non-string result fails the string check.
  auto aliasResult =
      FormatVerilogStringOp::create(builder, loc, aliasType, "a", ValueRange());
  // Only a fragment is matched here, because this message comes from the general check of inferred
  // against actual result types.
  EXPECT_NE(test::verifyDiagnostic(aliasResult).find("inferred type"),
            std::string::npos);
  // Erased, like `byteResult` below, so that the final check of the whole module sees just the two
  // valid operations.
  aliasResult->erase();
  auto byteResult = FormatVerilogStringOp::create(
      builder, loc, builder.getI8Type(), "b", ValueRange());
  EXPECT_EQ(test::verifyDiagnostic(byteResult),
            "'verif.format_verilog_string' op "
            "result #0 must be a HW string, but "
            "got 'i8'");
  byteResult->erase();
  EXPECT_EQ(test::verifyDiagnostic(*module), "");
}

TEST_F(MiscOpsApiTest, PrintTakesStringsBehindAliases) {
  Value text = FormatVerilogStringOp::create(builder, loc, "t", ValueRange());
  auto direct = PrintOp::create(builder, loc, text);
  EXPECT_EQ(direct.getString(), text);
  auto viaAlias = PrintOp::create(builder, loc, aliased);
  // The accessor hands back the value with its alias type, unchanged.
  EXPECT_EQ(viaAlias.getString().getType(), aliasType);
  // This check has to come before the two invalid prints are added, as it covers the whole module.
  EXPECT_EQ(test::verifyDiagnostic(*module), "");

  auto ofByte = PrintOp::create(builder, loc, byte);
  EXPECT_EQ(test::verifyDiagnostic(ofByte),
            "'verif.print' op operand #0 must be a HW string, but got 'i8'");
  ofByte->erase();
  auto withResult =
      PrintOp::create(builder, loc, TypeRange{builder.getI1Type()}, text);
  EXPECT_EQ(test::verifyDiagnostic(withResult),
            "'verif.print' op requires zero results");
  withResult->erase();
}

TEST_F(MiscOpsApiTest, ParentChecksFailInDetachedBlocks) {
  // Statements whose block has no parent operation fail their parent check.
  Block detached;
  // A separate builder works in the detached block, so the fixture's builder keeps its place in
  // the function.
  OpBuilder inDetached(&context);
  inDetached.setInsertionPointToEnd(&detached);
  // The require statement needs an i1 operand, and the function's arguments are an i8 and a
  // string.
  Value flag = hw::ConstantOp::create(inDetached, loc, builder.getI1Type(),
                                      builder.getBoolAttr(true));
  auto yield = YieldOp::create(inDetached, loc);
  auto require =
      RequireOp::create(inDetached, loc, flag, Value(), StringAttr());
  auto symbolic = SymbolicValueOp::create(inDetached, loc, builder.getI1Type(),
                                          StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(yield),
            "'verif.yield' op expects parent op to be one of 'verif.bmc, "
            "verif.lec, verif.refines, verif.simulation'");
  EXPECT_EQ(test::verifyDiagnostic(require),
            "'verif.require' op expects parent op 'verif.contract'");
  EXPECT_EQ(test::verifyDiagnostic(symbolic),
            "'verif.symbolic_value' op expects "
            "parent op to be one of 'verif.formal, "
            "hw.module'");
  // Erasing from the back removes the require statement before the constant it uses. An operation
  // must not be erased while its result still has uses.
  while (!detached.empty())
    detached.back().erase();
}

TEST_F(MiscOpsApiTest, AsmInterfaces) {
  auto sim =
      SimulationOp::create(builder, loc, "sim", builder.getDictionaryAttr({}));
  // The casts depend only on which interfaces each operation declares, so neither operation needs
  // a finished body, and the test does not run the verifier on them.
  auto asmOp = dyn_cast<OpAsmOpInterface>(sim.getOperation());
  ASSERT_TRUE(asmOp);
  EXPECT_EQ(asmOp.getDefaultDialect(), "");
  auto formal =
      FormalOp::create(builder, loc, "t", builder.getDictionaryAttr({}));
  EXPECT_FALSE(isa<OpAsmOpInterface>(formal.getOperation()));
  // Both were created with no body content supplied, so they are removed again instead of being
  // left in the function.
  sim->erase();
  formal->erase();
}

} // namespace
