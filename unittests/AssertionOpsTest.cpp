//===- AssertionOpsTest.cpp - Properties and API of immediate assertions --===//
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

// Exercises the verif assert, assume and cover operations through their C++ API: properties, named
// attributes, builders, adaptors and verifier. The constructor gives each test a module holding
// one function `f` over two i1 values and an i32, and tests that need operations create them there
// from `p`, `en` and `wide`. Several tests work on bare properties and use only the context and
// the builder. Expected failures are compared by their exact message, so a change of wording in
// the verifier shows up here.
class AssertionOpsTest : public ::testing::Test {
protected:
  AssertionOpsTest() : builder(&context) {
    // Operations can be created only after their dialect is loaded, so this comes before the
    // function and its return are built.
    context.loadDialect<VerifDialect, func::FuncDialect>();
    loc = builder.getUnknownLoc();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
    auto func = func::FuncOp::create(
        builder, loc, "f",
        builder.getFunctionType(
            {builder.getI1Type(), builder.getI1Type(), builder.getI32Type()},
            {}));
    Block *entry = func.addEntryBlock();
    p = entry->getArgument(0);
    en = entry->getArgument(1);
    wide = entry->getArgument(2);
    builder.setInsertionPointToStart(entry);
    // Later operations are inserted before the return, which keeps the terminator last in its
    // block and lets the whole module verify.
    builder.setInsertionPoint(func::ReturnOp::create(builder, loc));
  }

  // Declared first because `builder` and `loc` are initialised from it, and so destroyed last,
  // after the module that lives in it.
  MLIRContext context;
  OpBuilder builder;
  Location loc = UnknownLoc::get(&context);
  OwningOpRef<ModuleOp> module;
  Value p, en, wide;
};

TEST_F(AssertionOpsTest, PropertiesConvertToAndFromDictionary) {
  AssertOp::Properties props;
  EXPECT_FALSE(props.label);
  // With no field set the conversion yields a null attribute, not an empty dictionary.
  EXPECT_FALSE(AssertOp::getPropertiesAsAttr(&context, props));

  // `other` is no property of the operation. Setting accepts it without an error, and converting
  // back yields one entry, `label`.
  auto dict = builder.getDictionaryAttr(
      {builder.getNamedAttr("label", builder.getStringAttr("a")),
       builder.getNamedAttr("other", builder.getUnitAttr())});
  auto noDiag = [] { return InFlightDiagnostic(); };
  ASSERT_TRUE(succeeded(AssertOp::setPropertiesFromAttr(props, dict, noDiag)));
  EXPECT_EQ(props.label, builder.getStringAttr("a"));
  auto back = dyn_cast_or_null<DictionaryAttr>(
      AssertOp::getPropertiesAsAttr(&context, props));
  ASSERT_TRUE(back);
  EXPECT_EQ(back.size(), 1u);
  EXPECT_EQ(back.get("label"), builder.getStringAttr("a"));

  // The failing conversion names the attribute and keeps earlier fields.
  test::DiagnosticCapture diagnostics(&context);
  auto emit = [&] { return emitError(loc); };
  auto bad = builder.getDictionaryAttr(
      {builder.getNamedAttr("label", builder.getI32IntegerAttr(1))});
  EXPECT_TRUE(failed(AssertOp::setPropertiesFromAttr(props, bad, emit)));
  EXPECT_EQ(diagnostics.last(),
            "Invalid attribute `label` in property conversion: 1 : i32");
  EXPECT_TRUE(failed(
      AssertOp::setPropertiesFromAttr(props, builder.getUnitAttr(), emit)));
  EXPECT_EQ(diagnostics.last(), "expected DictionaryAttr to set properties");
}

TEST_F(AssertionOpsTest, InherentAttributesByName) {
  AssertOp::Properties props;
  // The result has two levels: an empty optional means the name is not an inherent attribute,
  // while a null attribute inside it means the name is known but unset. Names are case-sensitive,
  // so `Label` gives the former.
  std::optional<Attribute> label =
      AssertOp::getInherentAttr(&context, props, "label");
  ASSERT_TRUE(label.has_value());
  EXPECT_FALSE(*label);
  EXPECT_FALSE(AssertOp::getInherentAttr(&context, props, "Label").has_value());

  AssertOp::setInherentAttr(props, "label", builder.getStringAttr("x"));
  EXPECT_EQ(props.label, builder.getStringAttr("x"));
  // An unknown name is ignored, so `label` still holds `x` from the call before.
  AssertOp::setInherentAttr(props, "Label", builder.getStringAttr("y"));
  EXPECT_EQ(props.label, builder.getStringAttr("x"));
  // A value of the wrong class clears the field instead of failing.
  AssertOp::setInherentAttr(props, "label", builder.getI32IntegerAttr(3));
  EXPECT_FALSE(props.label);

  NamedAttrList attrs;
  // An unset label appends nothing, which is why the same list can be filled again below and then
  // hold exactly one entry.
  AssertOp::populateInherentAttrs(&context, props, attrs);
  EXPECT_TRUE(attrs.empty());
  props.label = builder.getStringAttr("z");
  AssertOp::populateInherentAttrs(&context, props, attrs);
  ASSERT_EQ(attrs.getAttrs().size(), 1u);
  EXPECT_EQ(attrs.getAttrs().front().getName(), "label");

  OperationName name(AssertOp::getOperationName(), &context);
  test::DiagnosticCapture diagnostics(&context);
  NamedAttrList good, bad;
  good.append("label", builder.getStringAttr("ok"));
  bad.append("label", builder.getI32IntegerAttr(5));
  // The check runs on a name and an attribute list without an operation, so the callback has to
  // supply the `'verif.assert' op` prefix itself.
  auto emit = [&] { return emitError(loc) << "'verif.assert' op "; };
  EXPECT_TRUE(succeeded(AssertOp::verifyInherentAttrs(name, good, emit)));
  EXPECT_TRUE(failed(AssertOp::verifyInherentAttrs(name, bad, emit)));
  EXPECT_EQ(diagnostics.last(),
            "'verif.assert' op attribute 'label' failed to satisfy "
            "constraint: string attribute");
}

TEST_F(AssertionOpsTest, HashAndEquality) {
  AssertOp::Properties a, b;
  EXPECT_EQ(AssertOp::computePropertiesHash(a),
            AssertOp::computePropertiesHash(b));
  // String attributes are uniqued in the context, so both calls return the same attribute and the
  // properties compare and hash alike.
  a.label = builder.getStringAttr("l");
  b.label = builder.getStringAttr("l");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(AssertOp::computePropertiesHash(a),
            AssertOp::computePropertiesHash(b));
  b.label = builder.getStringAttr("m");
  // Only inequality is asserted here, since different properties may still share a hash.
  EXPECT_FALSE(a == b);
}

TEST_F(AssertionOpsTest, BuildersAndCreateCompanions) {
  // A null enable adds no operand, and a null string attribute leaves the label absent.
  auto cover = CoverOp::create(builder, loc, p, Value(), StringAttr());
  EXPECT_EQ(cover->getNumOperands(), 1u);
  EXPECT_FALSE(cover.getEnable());
  EXPECT_FALSE(cover.getLabel().has_value());
  cover.setLabel(StringRef("x"));
  EXPECT_EQ(cover.getLabel(), StringRef("x"));
  cover.setLabel(std::nullopt);
  EXPECT_FALSE(cover.getLabelAttr());

  // The new builder takes over the insertion point of `builder`, so the assume lands in the same
  // block as the cover.
  ImplicitLocOpBuilder implicit(loc, builder);
  auto assume =
      AssumeOp::create(implicit, p, en, implicit.getStringAttr("assumed"));
  EXPECT_EQ(assume.getEnable(), en);
  EXPECT_EQ(assume.getLabel(), StringRef("assumed"));
  EXPECT_EQ(assume->getBlock(), cover->getBlock());

  AssertOp::Properties props;
  props.label = builder.getStringAttr("p");
  // The label comes from `props`, while `tag`, which is not inherent, is attached as an extra
  // attribute.
  auto fromProps =
      AssertOp::create(builder, loc, TypeRange(), ValueRange{p}, props,
                       {builder.getNamedAttr("tag", builder.getUnitAttr())});
  EXPECT_EQ(fromProps.getLabel(), StringRef("p"));
  EXPECT_TRUE(fromProps->hasAttr("tag"));

  // Here the operands are one flat list and the label arrives as a plain named attribute, yet
  // `getLabel` finds it.
  auto generic = AssertOp::create(
      builder, loc, TypeRange(), ValueRange{p, en},
      {builder.getNamedAttr("label", builder.getStringAttr("g"))});
  EXPECT_EQ(generic.getLabel(), StringRef("g"));
  EXPECT_EQ(test::verifyDiagnostic(*module), "");
}

TEST_F(AssertionOpsTest, EnableGroupAndAdaptors) {
  auto op = AssertOp::create(builder, loc, p, en, builder.getStringAttr("l"));
  // Pairs are start and length: group 0 is the property, group 1 the optional enable.
  EXPECT_EQ(op.getODSOperandIndexAndLength(0), std::make_pair(0u, 1u));
  EXPECT_EQ(op.getODSOperandIndexAndLength(1), std::make_pair(1u, 1u));

  AssertOpAdaptor adaptor(op);
  EXPECT_EQ(adaptor.getProperty(), p);
  EXPECT_EQ(adaptor.getEnable(), en);
  EXPECT_EQ(adaptor.getLabel(), StringRef("l"));
  EXPECT_TRUE(succeeded(adaptor.verify(loc)));

  SmallVector<Value> values{p};
  // This adaptor combines the operation's attributes with other operands. One value leaves the
  // enable group empty at (1, 0), although `op` itself has two operands.
  AssertOpGenericAdaptor<ArrayRef<Value>> generic(values, op);
  EXPECT_EQ(generic.getProperty(), p);
  EXPECT_FALSE(generic.getEnable());
  EXPECT_EQ(generic.getODSOperandIndexAndLength(1), std::make_pair(1u, 0u));
  // The base computes the groups from an operand count alone.
  verif::detail::AssertOpGenericAdaptorBase &base = generic;
  // One of three operands is the property, so the remaining two fall to the enable group: (1, 2).
  EXPECT_EQ(base.getODSOperandIndexAndLength(1, 3), std::make_pair(1u, 2u));

  op.getEnableMutable().clear();
  EXPECT_EQ(op->getNumOperands(), 1u);
  EXPECT_FALSE(op.getEnable());
}

TEST_F(AssertionOpsTest, VerifierMessagesInOrder) {
  // Wrong property type and too many enables: the property is reported first.
  auto op =
      AssertOp::create(builder, loc, TypeRange(), ValueRange{wide, en, en},
                       ArrayRef<NamedAttribute>{});
  EXPECT_EQ(test::verifyDiagnostic(op),
            "'verif.assert' op operand #0 must be 1-bit signless integer or "
            "LTL sequence type or LTL property type, but got 'i32'");
  // With operand 0 repaired, the verifier gets as far as the size of the enable group, which still
  // holds two values.
  op->setOperand(0, p);
  EXPECT_EQ(test::verifyDiagnostic(op),
            "'verif.assert' op operand group starting at #1 "
            "requires 0 or 1 element, but found 2");
  // One enable is left, now an i32. Its type rule is narrower than the property's: i1 alone,
  // without the LTL types.
  op->eraseOperand(2);
  op->setOperand(1, wide);
  EXPECT_EQ(test::verifyDiagnostic(op),
            "'verif.assert' op operand #1 must be 1-bit "
            "signless integer, but got 'i32'");
  auto withResult = CoverOp::create(
      builder, loc, TypeRange{builder.getI1Type()}, p, Value(), StringAttr());
  EXPECT_EQ(test::verifyDiagnostic(withResult),
            "'verif.cover' op requires zero results");
  // Both operations are still malformed, so they are removed, leaving the function with just its
  // return.
  withResult->erase();
  op->erase();
}

} // namespace
