//===- DialectTest.cpp - Loading, registration, constant materialization --===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;

namespace {

// Load extensions are plain functions with no state of their own, so the namespaces they record go
// into this one process-wide list. It keeps its content until a test clears it.
std::vector<std::string> &loadOrder() {
  static std::vector<std::string> order;
  return order;
}

// The dialect parameter tells the registry which dialect the extension waits for. It runs once
// that dialect has been constructed, so the list shows the order in which loads finish, not the
// order in which they start.
template <typename DialectT> void recordLoad(MLIRContext *, DialectT *dialect) {
  loadOrder().push_back(dialect->getNamespace().str());
}

TEST(DialectTest, LoadsSiblingsInOrderBeforeItself) {
  DialectRegistry registry;
  registry.addExtension(recordLoad<hw::HWDialect>);
  registry.addExtension(recordLoad<ltl::LTLDialect>);
  registry.addExtension(recordLoad<seq::SeqDialect>);
  registry.addExtension(recordLoad<verif::VerifDialect>);
  MLIRContext context(registry);
  // Drops entries that an earlier run in the same process may have left, so the comparison below
  // sees only the loads caused by the next line.
  loadOrder().clear();
  context.getOrLoadDialect<verif::VerifDialect>();
  EXPECT_EQ(loadOrder(),
            (std::vector<std::string>{"hw", "ltl", "seq", "verif"}));
}

/// A dialect in the "hw" namespace that loads verif while it is itself being
/// loaded, as a sibling that depends on verif in turn would.
class LoadsVerifWhileLoading : public Dialect {
public:
  // Claims the "hw" namespace under a type identity of its own, which lets the test tell this
  // class from the real `HWDialect` afterwards.
  explicit LoadsVerifWhileLoading(MLIRContext *context)
      : Dialect(getDialectNamespace(), context,
                TypeID::get<LoadsVerifWhileLoading>()) {
    // Runs inside the constructor, while the context still marks "hw" as loading. When verif then
    // asks for its siblings, it has to pass over that namespace.
    context->loadDialect<verif::VerifDialect>();
  }
  static StringRef getDialectNamespace() { return "hw"; }
  // A class in an anonymous namespace has no unique name to derive a type identity from, so it
  // must define one explicitly.
  MLIR_DEFINE_EXPLICIT_INTERNAL_INLINE_TYPE_ID(LoadsVerifWhileLoading)
};

TEST(DialectTest, SkipsSiblingThatIsLoading) {
  MLIRContext context;
  context.getOrLoadDialect<LoadsVerifWhileLoading>();
  EXPECT_NE(context.getLoadedDialect<verif::VerifDialect>(), nullptr);
  // Loading hw again would have stopped the process; the one in the middle
  // of its loading stays the only "hw".
  EXPECT_EQ(context.getLoadedDialect("hw")->getTypeID(),
            TypeID::get<LoadsVerifWhileLoading>());
  EXPECT_NE(context.getLoadedDialect("ltl"), nullptr);
  EXPECT_NE(context.getLoadedDialect("seq"), nullptr);
  // Finding an operation by name shows that verif completed its own registration even though one
  // sibling was only half loaded.
  EXPECT_TRUE(
      RegisteredOperationName::lookup("verif.assert", &context).has_value());
}

TEST(DialectTest, ReusesLoadedSibling) {
  MLIRContext context;
  auto *hwDialect = context.getOrLoadDialect<hw::HWDialect>();
  context.getOrLoadDialect<verif::VerifDialect>();
  // Pointer equality proves that the existing instance was kept. The count below then adds up as
  // builtin, hw, ltl, seq and verif, with no second hw.
  EXPECT_EQ(context.getLoadedDialect<hw::HWDialect>(), hwDialect);
  EXPECT_EQ(context.getLoadedDialects().size(), 5u); // builtin too
}

TEST(DialectTest, LoadsByNameThroughRegistry) {
  DialectRegistry registry;
  registry.insert<verif::VerifDialect>();
  MLIRContext context(registry);
  // Loading by name works only for a dialect the registry knows and gives null otherwise, so the
  // pointer is asserted before use.
  Dialect *dialect = context.getOrLoadDialect("verif");
  ASSERT_NE(dialect, nullptr);
  EXPECT_EQ(dialect->getTypeID(), TypeID::get<verif::VerifDialect>());
  EXPECT_NE(context.getLoadedDialect("ltl"), nullptr);
}

TEST(DialectTest, RegisteredNamesAndTypeIdentities) {
  MLIRContext context;
  context.getOrLoadDialect<verif::VerifDialect>();
  // A failed `ASSERT_TRUE` in here returns from the lambda only, so the remaining operations are
  // still checked. The attribute names must match in order as well as in content.
  auto check = [&](StringRef name, TypeID id,
                   std::vector<StringRef> attributeNames) {
    auto info = RegisteredOperationName::lookup(name, &context);
    ASSERT_TRUE(info.has_value()) << name.str();
    // The identity this program sees is the one the library registered.
    EXPECT_EQ(info->getTypeID(), id) << name.str();
    std::vector<StringRef> registered;
    for (StringAttr attr : info->getAttributeNames())
      registered.push_back(attr.getValue());
    EXPECT_EQ(registered, attributeNames) << name.str();
  };
  check("verif.assert", TypeID::get<verif::AssertOp>(), {"label"});
  check("verif.assume", TypeID::get<verif::AssumeOp>(), {"label"});
  check("verif.cover", TypeID::get<verif::CoverOp>(), {"label"});
  check("verif.bmc", TypeID::get<verif::BoundedModelCheckingOp>(),
        {"bound", "initial_values", "num_regs"});
  check("verif.clocked_assert", TypeID::get<verif::ClockedAssertOp>(),
        {"edge", "label"});
  // Both operations have just a label, yet their property types must stay distinct.
  EXPECT_NE(TypeID::get<verif::AssertOp::Properties>(),
            TypeID::get<verif::AssumeOp::Properties>());
}

class DialectConstantTest : public ::testing::Test {
protected:
  // The insertion point is the module body, so a materialized constant ends up where the tests can
  // look for it.
  DialectConstantTest() : builder(&context) {
    dialect = context.getOrLoadDialect<verif::VerifDialect>();
    module = ModuleOp::create(builder.getUnknownLoc());
    builder.setInsertionPointToEnd(module->getBody());
  }

  // Yields the new operation, or null when the dialect refuses the pair of value and type.
  Operation *materialize(Attribute value, Type type) {
    return dialect->materializeConstant(builder, value, type,
                                        builder.getUnknownLoc());
  }

  // The module is declared after the context and so is destroyed before it, as its operations
  // refer to data the context owns.
  MLIRContext context;
  OpBuilder builder;
  verif::VerifDialect *dialect;
  OwningOpRef<ModuleOp> module;
};

TEST_F(DialectConstantTest, MakesHWConstantOfIntegerAttribute) {
  // A `BoolAttr` is an integer attribute of type i1, so it matches the requested result type
  // exactly and can be stored as it is.
  BoolAttr value = builder.getBoolAttr(true);
  auto constant =
      dyn_cast_or_null<hw::ConstantOp>(materialize(value, builder.getI1Type()));
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant.getValueAttr(), value);
  EXPECT_EQ(constant.getType(), builder.getI1Type());
  EXPECT_EQ(constant->getBlock(), module->getBody());

  IntegerAttr wide = builder.getI32IntegerAttr(7);
  auto constant32 =
      dyn_cast_or_null<hw::ConstantOp>(materialize(wide, builder.getI32Type()));
  ASSERT_TRUE(constant32);
  EXPECT_EQ(constant32.getValue(), 7);
}

TEST_F(DialectConstantTest, RefusesWhatIsNoIntegerConstant) {
  // The first three pairs fail on kind: index is not an integer type of fixed width, and float and
  // string attributes hold no integer.
  EXPECT_EQ(materialize(builder.getBoolAttr(true), builder.getIndexType()),
            nullptr);
  EXPECT_EQ(materialize(builder.getF32FloatAttr(1.0), builder.getI1Type()),
            nullptr);
  EXPECT_EQ(materialize(builder.getStringAttr("x"), builder.getI1Type()),
            nullptr);
  // A constant whose attribute type differs from its result type would not
  // verify, so none is made.
  EXPECT_EQ(materialize(builder.getI8IntegerAttr(1), builder.getI1Type()),
            nullptr);
  // A null result alone would not rule out an operation that was created and then left behind, so
  // the body must still be empty.
  EXPECT_TRUE(module->getBody()->empty());
}

} // namespace
