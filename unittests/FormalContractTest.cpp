//===- FormalContractTest.cpp - Formal tests, symbolic values, contracts --===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// A module holding an `hw.module` whose ports %p, %en (i1) and %x (i8) give
/// the tests values to work on; the builder starts at the end of the module.
/// Diagnostics are collected, not printed.
class FormalContractTest : public ::testing::Test {
protected:
  // The initializer list follows declaration order: the location and the builder both need the
  // context, which is therefore the first member. The module and the three values are filled in
  // the body, once the dialect has been loaded.
  FormalContractTest() : loc(UnknownLoc::get(&context)), builder(&context) {
    // Operations can be created only after their dialect is loaded. This one call also covers the
    // hw.module built below, so loading verif brings hw in with it.
    context.loadDialect<VerifDialect>();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
    auto hwModule = hw::HWModuleOp::create(builder, loc, "m");
    Block *ports = builder.createBlock(
        &hwModule.getBody(), {},
        {builder.getI1Type(), builder.getI1Type(), builder.getI8Type()},
        {loc, loc, loc});
    // These are block arguments of the hw.module body. A test that uses them as operands and
    // verifies the result first moves the builder to `p.getParentBlock()`, so that the uses sit in
    // the block that defines them.
    p = ports->getArgument(0);
    en = ports->getArgument(1);
    x = ports->getArgument(2);
    // `createBlock` moved the builder into the ports block. Without this reset, operations that a
    // test creates by default would land inside the hw.module instead of after it.
    builder.setInsertionPointToEnd(module->getBody());
  }

  /// A contract with one empty body block at the builder's insertion point.
  ContractOp createContract(ValueRange inputs, TypeRange outputs) {
    // The contract is created before the guard, so the guard saves the position just after it and
    // restores that position once `createBlock` has moved the builder into the body. Later
    // operations therefore follow the contract; a test that wants to fill the body must move the
    // builder there itself.
    auto contract = ContractOp::create(builder, loc, outputs, inputs);
    OpBuilder::InsertionGuard guard(builder);
    builder.createBlock(&contract.getBody());
    return contract;
  }

  // Declared first so that it is destroyed last: the module, the builder and the diagnostic
  // capture all refer to it.
  MLIRContext context;
  Location loc;
  OpBuilder builder;
  // Must stay above `diagnostics`, which binds to a member of this object during initialization.
  test::DiagnosticCapture capture{&context};
  std::vector<std::string> &diagnostics = capture.messages;
  OwningOpRef<ModuleOp> module;
  Value p, en, x;
};

TEST_F(FormalContractTest, FormalBuildersAddAnEmptyRegionOnly) {
  builder.setInsertionPointToEnd(module->getBody());
  // This builder copies the insertion point of `builder`; from here on the two move independently.
  // Both stand at the end of the module body, so operations from either one are appended in the
  // order of creation.
  ImplicitLocOpBuilder implicit(loc, builder);
  DictionaryAttr params = builder.getDictionaryAttr(
      builder.getNamedAttr("depth", builder.getI64IntegerAttr(8)));
  FormalOp byText = FormalOp::create(builder, loc, "a", params);
  FormalOp byAttr =
      FormalOp::create(implicit, builder.getStringAttr("b"), params);
  for (FormalOp op : {byText, byAttr}) {
    ASSERT_TRUE(op);
    EXPECT_TRUE(op.getBody().empty());
    EXPECT_EQ(op.getParameters(), params);
  }
  // One builder takes the symbol name as text and the other as an attribute; both must store it in
  // the same property.
  EXPECT_EQ(byText.getSymName(), "a");
  EXPECT_EQ(byAttr.getSymName(), "b");
  // Without its block the body fails the one-block check; an empty block is
  // a valid body.
  EXPECT_EQ(test::verifyDiagnostic(byText),
            "'verif.formal' op region #0 ('body') failed to verify "
            "constraint: region with 1 blocks");
  // The added blocks stay empty, so the verification of the whole module also shows that the body
  // needs no terminator.
  byText.getBody().emplaceBlock();
  byAttr.getBody().emplaceBlock();
  EXPECT_EQ(test::verifyDiagnostic(*module), "");

  // Result types are appended as given and refused by the verifier.
  FormalOp withResult = FormalOp::create(
      builder, loc, TypeRange{builder.getI1Type()}, "c", params);
  // With the block in place the region constraint holds, which leaves the extra result as the
  // reason for the refusal.
  withResult.getBody().emplaceBlock();
  EXPECT_EQ(withResult->getNumResults(), 1u);
  EXPECT_EQ(test::verifyDiagnostic(withResult),
            "'verif.formal' op requires zero results");
}

// Attributes of the right class become the properties (the wrong class is
// in GenericBuilderTest.cpp).
TEST_F(FormalContractTest, GenericBuilderFillsTheProperties) {
  // `name` is an inherent attribute, so the generic builder has to move it out of the attribute
  // list into the properties. If it were left among the discardable attributes, the dictionary
  // checked at the end would not be empty.
  NamedAttribute name(builder.getStringAttr("name"),
                      builder.getStringAttr("n"));
  auto value = SymbolicValueOp::create(
      builder, loc, TypeRange{builder.getI1Type()}, ValueRange{}, {name});
  EXPECT_EQ(value.getName(), StringRef("n"));
  EXPECT_TRUE(value->getDiscardableAttrDictionary().empty());
}

TEST_F(FormalContractTest, FormalIsASymbol) {
  FormalOp formal =
      FormalOp::create(builder, loc, "t", builder.getDictionaryAttr({}));
  formal.getBody().emplaceBlock();
  // The lookup searches the operations directly in the module body, which is where the builder put
  // the formal test.
  EXPECT_EQ(SymbolTable::lookupSymbolIn(*module, "t"), formal.getOperation());
  auto symbol = cast<SymbolOpInterface>(formal.getOperation());
  EXPECT_EQ(symbol.getNameAttr(), formal.getSymNameAttr());
  // No visibility was set, and a symbol without one counts as public. Only the change to private
  // below makes the operation discardable when nothing uses it.
  EXPECT_TRUE(symbol.isPublic());
  EXPECT_FALSE(symbol.canDiscardOnUseEmpty());
  EXPECT_FALSE(symbol.isDeclaration());
  symbol.setPrivate();
  EXPECT_TRUE(symbol.canDiscardOnUseEmpty());
  // The rename goes through the interface and is read back through the operation; the `setSymName`
  // call then renames through the operation itself. Both write the same property.
  symbol.setName(builder.getStringAttr("u"));
  EXPECT_EQ(formal.getSymName(), "u");
  formal.setSymName("v");
  EXPECT_EQ(formal.getSymNameAttr(), builder.getStringAttr("v"));
}

TEST_F(FormalContractTest, FormalAdaptorChecksPresenceInOrder) {
  // The adaptor is checked from bare properties, without an operation. Both attributes start out
  // null and are filled in one at a time, so each step exposes the next missing one: first
  // `parameters`, then `sym_name`, then success. `back()` reads the newest message because the
  // earlier ones stay in the list.
  FormalOp::Properties props;
  EXPECT_TRUE(
      failed(FormalOpAdaptor(ValueRange{}, nullptr, props).verify(loc)));
  EXPECT_EQ(diagnostics.back(),
            "'verif.formal' op requires attribute 'parameters'");
  props.parameters = builder.getDictionaryAttr({});
  EXPECT_TRUE(
      failed(FormalOpAdaptor(ValueRange{}, nullptr, props).verify(loc)));
  EXPECT_EQ(diagnostics.back(),
            "'verif.formal' op requires attribute 'sym_name'");
  props.sym_name = builder.getStringAttr("t");
  EXPECT_TRUE(
      succeeded(FormalOpAdaptor(ValueRange{}, nullptr, props).verify(loc)));
  EXPECT_EQ(FormalOpAdaptor(ValueRange{}, nullptr, props).getSymName(), "t");
  // Empty properties are enough here, since the name of a symbolic value is optional.
  EXPECT_TRUE(
      succeeded(SymbolicValueOpAdaptor(ValueRange{}, nullptr, {}).verify(loc)));
}

TEST_F(FormalContractTest, SymbolicValueNameAndEffect) {
  FormalOp formal =
      FormalOp::create(builder, loc, "t", builder.getDictionaryAttr({}));
  // The builder has to be inside the formal body before `implicit` is made, because the copy takes
  // its insertion point from here.
  builder.setInsertionPointToEnd(&formal.getBody().emplaceBlock());
  ImplicitLocOpBuilder implicit(loc, builder);
  auto unnamed =
      SymbolicValueOp::create(builder, loc, builder.getI8Type(), StringAttr());
  auto named = SymbolicValueOp::create(implicit, TypeRange{builder.getI1Type()},
                                       builder.getStringAttr("x"));
  EXPECT_EQ(unnamed.getName(), std::nullopt);
  EXPECT_FALSE(unnamed.getNameAttr());
  EXPECT_EQ(named.getName(), StringRef("x"));
  EXPECT_EQ(named.getResult().getType(), builder.getI1Type());
  EXPECT_EQ(SymbolicValueOpAdaptor(named).getName(), StringRef("x"));
  EXPECT_EQ(test::verifyDiagnostic(formal), "");

  // The two operations swap roles: the unnamed i8 value gains the name `y`, and the i1 value loses
  // its name `x`. Setting `std::nullopt` removes the attribute instead of storing an empty string.
  unnamed.setName(StringRef("y"));
  EXPECT_EQ(unnamed.getNameAttr(), builder.getStringAttr("y"));
  named.setName(std::nullopt);
  EXPECT_FALSE(named.getNameAttr());
  std::string text;
  llvm::raw_string_ostream os(text);
  formal->print(os);
  // The name is printed as the SSA name of the result, with no attribute dictionary after the
  // operation. After the swap the i8 value appears as `%y`, and the i1 value, now the only unnamed
  // one, takes the number 0.
  EXPECT_NE(text.find("%y = verif.symbolic_value : i8\n"), std::string::npos);
  EXPECT_NE(text.find("%0 = verif.symbolic_value : i1\n"), std::string::npos);

  // Exactly one allocation of the result, which still leaves an unused
  // symbolic value trivially dead.
  SmallVector<MemoryEffects::EffectInstance> effects;
  cast<MemoryEffectOpInterface>(named.getOperation()).getEffects(effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_TRUE(isa<MemoryEffects::Allocate>(effects[0].getEffect()));
  // The effect must be tied to the operation's own result. The dead-code check disregards an
  // allocation only when it concerns a value the operation itself defines; an allocation with no
  // value attached would keep the unused operation alive.
  EXPECT_EQ(effects[0].getValue(), named.getResult());
  EXPECT_EQ(effects[0].getResource(), SideEffects::DefaultResource::get());
  EXPECT_EQ(effects[0].getStage(), 0);
  EXPECT_FALSE(effects[0].getEffectOnFullRegion());
  EXPECT_TRUE(isOpTriviallyDead(named));
}

TEST_F(FormalContractTest, SymbolicValueParentIsImmediate) {
  // The builder still stands at the end of the builtin module, so the immediate parent is neither
  // of the two accepted operations.
  auto outside =
      SymbolicValueOp::create(builder, loc, builder.getI1Type(), StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(outside),
            "'verif.symbolic_value' op expects parent op to be one of "
            "'verif.formal, hw.module'");
  outside->erase();
  // Directly in the hw.module: fine.
  builder.setInsertionPointToEnd(p.getParentBlock());
  auto inModule =
      SymbolicValueOp::create(builder, loc, builder.getI1Type(), StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(inModule), "");
}

TEST_F(FormalContractTest, ContractBuildersAndTypeRule) {
  builder.setInsertionPointToEnd(p.getParentBlock());
  ImplicitLocOpBuilder implicit(loc, builder);
  // The builder adds a body region but no block, so the test has to supply one before verifying.
  // Empty input and output lists match each other.
  auto bare = ContractOp::create(implicit, TypeRange{}, ValueRange{});
  EXPECT_TRUE(bare.getBody().empty());
  bare.getBody().emplaceBlock();
  EXPECT_EQ(test::verifyDiagnostic(bare), "");

  ContractOp contract = createContract({p, x}, {p.getType(), x.getType()});
  EXPECT_EQ(test::verifyDiagnostic(contract), "");
  EXPECT_EQ(contract.getInputs().size(), 2u);
  EXPECT_EQ(contract.getOutputs().getTypes()[1], x.getType());
  // `assign` replaces the whole operand list, not just the first entry. The new types are again i1
  // and i8, so they still match the outputs.
  contract.getInputsMutable().assign(ValueRange{en, x});
  EXPECT_EQ(contract.getInputs()[0], en);

  // The rule compares the two type lists as a whole. An i8 input with an i16 output, one input
  // with no output, and no input with one output all break it, and a difference in length gives
  // the same message as a difference in type.
  const std::string sameType = "'verif.contract' op failed to verify that all "
                               "of {inputs, outputs} have same type";
  EXPECT_EQ(test::verifyDiagnostic(createContract({x}, {builder.getI16Type()})),
            sameType);
  EXPECT_EQ(test::verifyDiagnostic(createContract({x}, {})), sameType);
  EXPECT_EQ(test::verifyDiagnostic(createContract({}, {x.getType()})),
            sameType);
}

TEST_F(FormalContractTest, RequireLikeDispatchesToTheStatement) {
  builder.setInsertionPointToEnd(p.getParentBlock());
  ContractOp contract = createContract({}, {});
  builder.setInsertionPointToEnd(&contract.getBody().front());
  ImplicitLocOpBuilder implicit(loc, builder);
  auto require =
      RequireOp::create(builder, loc, p, en, builder.getStringAttr("pre"));
  // A null `Value` for the enable adds no operand, which is why the operand count checked below is
  // 1: the property alone.
  auto ensure = EnsureOp::create(implicit, p, Value(), StringAttr());
  auto assertOp = AssertOp::create(builder, loc, p, Value(), StringAttr());
  // An assertion also has a property, an enable and a label, yet the cast must fail: the interface
  // is something an operation declares, not something deduced from its accessors.
  EXPECT_FALSE(dyn_cast<RequireLike>(assertOp.getOperation()));
  EXPECT_FALSE(dyn_cast<RequireLike>(contract.getOperation()));

  auto requireLike = dyn_cast<RequireLike>(require.getOperation());
  auto ensureLike = dyn_cast<RequireLike>(ensure.getOperation());
  ASSERT_TRUE(requireLike && ensureLike);
  EXPECT_EQ(requireLike.getLabel(), StringRef("pre"));
  EXPECT_EQ(requireLike.getLabelAttr(), builder.getStringAttr("pre"));
  EXPECT_EQ(requireLike.getProperty(), p);
  EXPECT_EQ(requireLike.getEnable(), en);
  EXPECT_EQ(ensureLike.getLabel(), std::nullopt);
  EXPECT_FALSE(ensureLike.getLabelAttr());
  EXPECT_EQ(ensureLike.getProperty(), p);
  EXPECT_FALSE(ensureLike.getEnable());
  EXPECT_EQ(ensure->getNumOperands(), 1u);

  // Changes through the operation show through the interface.
  require.setLabel(std::nullopt);
  // Clearing removes the optional operand from `require`, and the `assign` below adds one to
  // `ensure`. The interface objects were made before these changes and must still show them, since
  // they refer to the operation and hold no copy of its operands.
  require.getEnableMutable().clear();
  ensure.setLabel(StringRef("post"));
  ensure.getEnableMutable().assign(en);
  EXPECT_EQ(requireLike.getLabel(), std::nullopt);
  EXPECT_FALSE(requireLike.getLabelAttr());
  EXPECT_FALSE(requireLike.getEnable());
  EXPECT_EQ(ensureLike.getLabel(), StringRef("post"));
  EXPECT_EQ(ensureLike.getEnable(), en);
  assertOp->erase();
  EXPECT_EQ(test::verifyDiagnostic(contract), "");
}

TEST_F(FormalContractTest, StatementsOutsideAContractAreRefused) {
  builder.setInsertionPointToEnd(p.getParentBlock());
  // The parent here is the hw.module, which accepts symbolic values but not contract statements.
  auto require = RequireOp::create(builder, loc, p, Value(), StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(require),
            "'verif.require' op expects parent op 'verif.contract'");
  // A result type given to the builder is kept and refused.
  ContractOp contract = createContract({}, {});
  // The statement goes inside the contract so that its parent check passes and the result type is
  // what gets refused.
  builder.setInsertionPointToEnd(&contract.getBody().front());
  auto ensure = EnsureOp::create(builder, loc, TypeRange{builder.getI1Type()},
                                 p, Value(), StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(ensure),
            "'verif.ensure' op requires zero results");
}

} // namespace
