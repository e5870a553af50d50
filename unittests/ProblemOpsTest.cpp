//===- ProblemOpsTest.cpp - Verification problems and harnesses ----------===//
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

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

// Each test here builds verification operations, mostly through their C++ builders, and compares
// their attributes, regions, result types and verifier messages with literal expectations. The
// fixture owns the context and a module, and its builder inserts at the end of that module's body.
// Tests create an operation, pass its empty regions to `fill` to give them a terminated block,
// then call `verify`, with `lastError` wrapped around checks that must fail. The context is
// declared before the builder, the location and the module, so it is constructed before them and
// destroyed after them. The final test needs no module and uses a context of its own.
class ProblemOpsTest : public ::testing::Test {
protected:
  ProblemOpsTest() : builder(&context), loc(builder.getUnknownLoc()) {
    context.getOrLoadDialect<VerifDialect>();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
  }

  /// Runs `check` and returns the text of the last error it reported.
  template <typename Fn> std::string lastError(Fn check) {
    // The capture has to exist before `check` runs, since it gathers what is reported on the
    // context during its lifetime. A check that unexpectedly succeeds fails the test without
    // stopping it, so the text comparison at the call site still runs.
    test::DiagnosticCapture diagnostics(&context);
    EXPECT_TRUE(failed(check()));
    return diagnostics.last();
  }

  /// Fills an empty region with one block of the given argument types that
  /// ends in a yield of `yieldArgs` (indices into the arguments).
  void fill(Region &region, TypeRange argTypes,
            ArrayRef<unsigned> yieldArgs = {}) {
    // `createBlock` also moves the builder to the end of the new block, which is why the yield
    // below lands inside the region. It needs one location per argument, hence the vector sized
    // from `argTypes`.
    Block *block = builder.createBlock(
        &region, {}, argTypes, SmallVector<Location>(argTypes.size(), loc));
    SmallVector<Value> inputs;
    for (unsigned index : yieldArgs)
      inputs.push_back(block->getArgument(index));
    YieldOp::create(builder, loc, inputs);
    // Without this reset, the next operation a test creates would go after the yield inside the
    // region instead of into the module.
    builder.setInsertionPointToEnd(module->getBody());
  }

  MLIRContext context;
  OpBuilder builder;
  Location loc;
  OwningOpRef<ModuleOp> module;
};

// An operation with no regions passes as well, because `all_of` holds for an empty range. Tests
// that care about how many regions there are check `getNumRegions` separately.
bool allRegionsEmpty(Operation *op) {
  return llvm::all_of(op->getRegions(),
                      [](Region &region) { return region.empty(); });
}

TEST_F(ProblemOpsTest, YieldBuilders) {
  YieldOp empty = YieldOp::create(builder, loc);
  EXPECT_EQ(empty->getNumOperands(), 0u);

  Value a = hw::ConstantOp::create(builder, loc, builder.getI8Type(),
                                   builder.getI8IntegerAttr(1));
  Value b = hw::ConstantOp::create(builder, loc, builder.getI1Type(),
                                   builder.getBoolAttr(true));
  // The implicit builder takes over the insertion point of `builder` and supplies `loc` itself, so
  // this exercises the `create` overload that has no location argument.
  ImplicitLocOpBuilder implicit(loc, builder);
  YieldOp two = YieldOp::create(implicit, ValueRange{a, b});
  ASSERT_EQ(two->getNumOperands(), 2u);
  EXPECT_EQ(two.getInputs()[0], a);
  EXPECT_EQ(two.getInputs()[1], b);
  MutableOperandRange inputs = two.getInputsMutable();
  EXPECT_EQ(inputs.size(), 2u);
  // Erasing through the mutable range changes the operation's own operand list: `a` at index 0
  // goes away and `b` moves down from index 1 to index 0.
  inputs.erase(0);
  EXPECT_EQ(two->getOperand(0), b);
}

// Four ways to build the same operation. None of them creates a block in its regions, and none is
// verified here, so values such as two registers beside an empty list of initial values are just
// stored.
TEST_F(ProblemOpsTest, BmcBuilders) {
  ArrayAttr none = builder.getArrayAttr({});
  // From plain values: the result type is inferred and the numbers become
  // i32 attributes.
  auto fromValues = BoundedModelCheckingOp::create(builder, loc, 10, 2, none);
  EXPECT_EQ(fromValues.getResult().getType(), builder.getI1Type());
  // Attributes are uniqued within a context, so this equality covers both the value 10 and the i32
  // type; a 64-bit attribute holding 10 would compare unequal.
  EXPECT_EQ(fromValues.getBoundAttr(), builder.getI32IntegerAttr(10));
  EXPECT_EQ(fromValues.getNumRegsAttr(), builder.getI32IntegerAttr(2));
  EXPECT_EQ(fromValues.getInitialValues(), none);
  EXPECT_EQ(fromValues->getNumRegions(), 3u);
  EXPECT_TRUE(allRegionsEmpty(fromValues));

  // An explicit result type is taken as given, to be judged by the verifier.
  ImplicitLocOpBuilder implicit(loc, builder);
  auto typed = BoundedModelCheckingOp::create(
      implicit, builder.getI8Type(), builder.getI32IntegerAttr(1),
      builder.getI32IntegerAttr(0), none);
  EXPECT_EQ(typed.getResult().getType(), builder.getI8Type());
  EXPECT_TRUE(allRegionsEmpty(typed));

  // The generic builder without result types converts its attributes first.
  NamedAttribute attrs[] = {
      builder.getNamedAttr("bound", builder.getI32IntegerAttr(3)),
      builder.getNamedAttr("num_regs", builder.getI32IntegerAttr(0)),
      builder.getNamedAttr("initial_values", none),
      builder.getNamedAttr("tag", builder.getUnitAttr())};
  // The three known names end up readable through the typed getters, while `tag`, which is no
  // property of the operation, must survive as an extra attribute. No result type is passed, so
  // the i1 has to come from inference.
  auto generic = BoundedModelCheckingOp::create(implicit, ValueRange{}, attrs);
  EXPECT_EQ(generic.getBound(), 3u);
  EXPECT_EQ(generic.getNumRegs(), 0u);
  EXPECT_EQ(generic->getResultTypes(), TypeRange{builder.getI1Type()});
  EXPECT_TRUE(generic->hasAttr("tag"));
  EXPECT_TRUE(allRegionsEmpty(generic));

  // Only `bound` is set. The builder accepts incomplete properties, and the absent `num_regs` is
  // read with the attribute getter, which can return null where the plain number getter has
  // nothing to return.
  BoundedModelCheckingOp::Properties props;
  props.bound = builder.getI32IntegerAttr(4);
  auto fromProps =
      BoundedModelCheckingOp::create(builder, loc, ValueRange{}, props, {});
  EXPECT_EQ(fromProps.getBound(), 4u);
  EXPECT_FALSE(fromProps.getNumRegsAttr());
  EXPECT_EQ(fromProps->getResultTypes(), TypeRange{builder.getI1Type()});
}

// 4294967295 is 2^32 - 1, all 32 bits set. Read as a signed number it would be -1, so getting the
// same value back shows that the getter zero-extends, although the stored attribute type is
// signless.
TEST_F(ProblemOpsTest, BmcNumbersAreUnsigned32Bit) {
  auto bmc = BoundedModelCheckingOp::create(builder, loc, 0, 0,
                                            builder.getArrayAttr({}));
  bmc.setBound(4294967295u);
  EXPECT_EQ(bmc.getBound(), 4294967295u);
  EXPECT_TRUE(bmc.getBoundAttr().getType().isSignlessInteger(32));
  bmc.setNumRegs(7);
  EXPECT_EQ(bmc.getNumRegs(), 7u);
  EXPECT_EQ(bmc.getNumRegsAttr(), builder.getI32IntegerAttr(7));
}

// Inference gets no location, operands, attributes, properties or regions, and still has to give a
// single i1. The result type therefore depends on none of them, which is what lets builders infer
// it before the regions are filled.
TEST_F(ProblemOpsTest, BmcInferReturnTypes) {
  SmallVector<Type> types;
  ASSERT_TRUE(succeeded(BoundedModelCheckingOp::inferReturnTypes(
      &context, std::nullopt, {}, nullptr, nullptr, {}, types)));
  EXPECT_EQ(TypeRange(types), TypeRange{builder.getI1Type()});
}

TEST_F(ProblemOpsTest, BmcAdaptorVerify) {
  BoundedModelCheckingOp::Properties props;
  // `props` is captured by reference and a new adaptor is made on each call, so every assignment
  // below is seen by the next check.
  auto check = [&] {
    return BoundedModelCheckingOpAdaptor(ValueRange{}, nullptr, props)
        .verify(loc);
  };
  EXPECT_EQ(lastError(check), "'verif.bmc' op requires attribute 'bound'");
  // The 64-bit type is wrong on purpose, but it goes unreported while another attribute is absent:
  // presence of all three is checked first, in the order `bound`, `initial_values`, `num_regs`,
  // and the types only afterwards.
  props.bound = builder.getI64IntegerAttr(5);
  EXPECT_EQ(lastError(check),
            "'verif.bmc' op requires attribute 'initial_values'");
  props.initial_values = builder.getArrayAttr({});
  EXPECT_EQ(lastError(check), "'verif.bmc' op requires attribute 'num_regs'");
  props.num_regs = builder.getI32IntegerAttr(0);
  EXPECT_EQ(lastError(check), "'verif.bmc' op attribute 'bound' failed to "
                              "satisfy constraint: 32-bit signless integer "
                              "attribute");
  props.bound = builder.getI32IntegerAttr(5);
  // Passing false for the signedness gives an unsigned type, ui32. The width is right, so this
  // shows that the constraint demands a signless integer and not just 32 bits.
  props.num_regs = builder.getIntegerAttr(builder.getIntegerType(32, false), 0);
  EXPECT_EQ(lastError(check), "'verif.bmc' op attribute 'num_regs' failed to "
                              "satisfy constraint: 32-bit signless integer "
                              "attribute");
  props.num_regs = builder.getI32IntegerAttr(0);
  EXPECT_TRUE(succeeded(check()));
}

// Builders leave the regions empty, so a test has to fill all three before the verifier can accept
// the operation. The i8 argument of the first circuit asks for nothing from the init and loop
// regions, whose yields are empty.
TEST_F(ProblemOpsTest, BmcBuiltAndFilledVerifies) {
  auto bmc = BoundedModelCheckingOp::create(builder, loc, 1, 0,
                                            builder.getArrayAttr({}));
  fill(bmc.getInit(), {});
  fill(bmc.getLoop(), {});
  fill(bmc.getCircuit(), {builder.getI8Type()}, {0});
  EXPECT_TRUE(succeeded(verify(bmc)));

  // The circuit's clock argument asks for a clock value first in the state.
  auto clocked = BoundedModelCheckingOp::create(builder, loc, 1, 0,
                                                builder.getArrayAttr({}));
  fill(clocked.getInit(), {});
  fill(clocked.getLoop(), {});
  // The clock is the second circuit argument, and the circuit yields nothing. One clock argument
  // against zero clock values yielded by init and loop is what triggers the message.
  fill(clocked.getCircuit(),
       {builder.getI8Type(), seq::ClockType::get(&context)});
  EXPECT_EQ(lastError([&] { return verify(clocked); }),
            "'verif.bmc' op init and loop regions must yield at least as many "
            "clock values as there are clock arguments to the circuit region");
}

TEST_F(ProblemOpsTest, CircuitRelationBuilders) {
  auto withResult = LogicEquivalenceCheckingOp::create(builder, loc, true);
  // This has to be an assertion that stops the test, because the next line asks the value for its
  // type and a null value has none.
  ASSERT_TRUE(withResult.getResult());
  EXPECT_EQ(withResult.getResult().getType(), builder.getI1Type());
  EXPECT_EQ(withResult->getNumRegions(), 2u);
  EXPECT_TRUE(allRegionsEmpty(withResult));

  ImplicitLocOpBuilder implicit(loc, builder);
  // With false no result is created at all, and `getResult` then returns a null value instead of
  // failing. Callers have to test it before use.
  auto without = RefinementCheckingOp::create(implicit, false);
  EXPECT_EQ(without->getNumResults(), 0u);
  EXPECT_FALSE(without.getResult());
  EXPECT_TRUE(allRegionsEmpty(without));

  // A null type means no result; any other type is taken as given.
  EXPECT_EQ(RefinementCheckingOp::create(builder, loc, Type())->getNumResults(),
            0u);
  auto typed =
      LogicEquivalenceCheckingOp::create(implicit, builder.getI8Type());
  EXPECT_EQ(typed.getResult().getType(), builder.getI8Type());

  Type twoTypes[] = {builder.getI1Type(), builder.getI1Type()};
  // A type range is accepted at any length by the builder, even though the operation allows at
  // most one result. Both circuits are filled before verifying, so that empty regions are not what
  // gets reported.
  auto two = RefinementCheckingOp::create(builder, loc, TypeRange(twoTypes));
  EXPECT_EQ(two->getNumResults(), 2u);
  fill(two.getFirstCircuit(), {});
  fill(two.getSecondCircuit(), {});
  EXPECT_EQ(lastError([&] { return verify(two); }),
            "'verif.refines' op result group starting at #0 requires 0 or 1 "
            "element, but found 2");
}

// Both circuits take one i8 and yield it, so their argument types and their yielded types agree.
TEST_F(ProblemOpsTest, CircuitRelationFilledVerifies) {
  auto lec = LogicEquivalenceCheckingOp::create(builder, loc, true);
  fill(lec.getFirstCircuit(), {builder.getI8Type()}, {0});
  fill(lec.getSecondCircuit(), {builder.getI8Type()}, {0});
  EXPECT_TRUE(succeeded(verify(lec)));
}

// The name can be given as text or as a string attribute, and `setSymName` replaces it afterwards.
// The single region starts out empty whichever overload is used.
TEST_F(ProblemOpsTest, SimulationBuilders) {
  DictionaryAttr params = builder.getDictionaryAttr(
      builder.getNamedAttr("seed", builder.getI64IntegerAttr(1)));
  auto fromText = SimulationOp::create(builder, loc, "sim", params);
  EXPECT_EQ(fromText.getSymName(), "sim");
  EXPECT_EQ(fromText.getParameters(), params);
  EXPECT_EQ(fromText->getNumRegions(), 1u);
  EXPECT_TRUE(fromText.getRegion().empty());

  ImplicitLocOpBuilder implicit(loc, builder);
  auto fromAttr = SimulationOp::create(implicit, builder.getStringAttr("s2"),
                                       builder.getDictionaryAttr({}));
  EXPECT_EQ(fromAttr.getSymNameAttr(), builder.getStringAttr("s2"));
  fromAttr.setSymName("renamed");
  EXPECT_EQ(fromAttr.getSymName(), "renamed");

  // Result types are appended as given and refused by the verifier.
  auto typed =
      SimulationOp::create(builder, loc, TypeRange{builder.getI1Type()}, "s3",
                           builder.getDictionaryAttr({}));
  EXPECT_EQ(typed->getNumResults(), 1u);
}

TEST_F(ProblemOpsTest, SimulationBuiltAndFilledVerifies) {
  auto sim =
      SimulationOp::create(builder, loc, "sim", builder.getDictionaryAttr({}));
  // Block argument 0 is the clock and argument 1 is an i1. The indices {1, 1} yield that i1 twice,
  // giving the two i1 operands the verifier accepts.
  fill(sim.getRegion(), {seq::ClockType::get(&context), builder.getI1Type()},
       {1, 1});
  EXPECT_TRUE(succeeded(verify(sim)));

  auto bad =
      SimulationOp::create(builder, loc, "bad", builder.getDictionaryAttr({}));
  // The indices {1, 0} put the clock in the second place. Operand #0 is still a valid i1, so the
  // message names operand #1, and it is reported on the yield, not on the simulation.
  fill(bad.getRegion(), {seq::ClockType::get(&context), builder.getI1Type()},
       {1, 0});
  EXPECT_EQ(lastError([&] { return verify(bad); }),
            "'verif.yield' op operand #1 must be of type `i1`");
}

// As for the bounded check, absent attributes are reported one at a time, `parameters` before
// `sym_name`. The adaptor works on properties alone, so no operation has to be created.
TEST_F(ProblemOpsTest, SimulationAdaptorVerify) {
  SimulationOp::Properties props;
  auto check = [&] {
    return SimulationOpAdaptor(ValueRange{}, nullptr, props).verify(loc);
  };
  EXPECT_EQ(lastError(check),
            "'verif.simulation' op requires attribute 'parameters'");
  props.parameters = builder.getDictionaryAttr({});
  EXPECT_EQ(lastError(check),
            "'verif.simulation' op requires attribute 'sym_name'");
  props.sym_name = builder.getStringAttr("s");
  EXPECT_TRUE(succeeded(check()));
  SimulationOpAdaptor adaptor(ValueRange{}, nullptr, props);
  EXPECT_EQ(adaptor.getSymName(), "s");
  EXPECT_EQ(adaptor.getParameters(), props.parameters);
}

TEST_F(ProblemOpsTest, SimulationSymbolHooks) {
  auto sim =
      SimulationOp::create(builder, loc, "sim", builder.getDictionaryAttr({}));
  auto symbol = cast<SymbolOpInterface>(sim.getOperation());
  EXPECT_EQ(symbol.getNameAttr(), sim.getSymNameAttr());
  // Renaming through the interface must write the same property that `getSymName` reads. The check
  // for a discardable `sym_name` guards against a second copy of the name, which could drift from
  // the first.
  symbol.setName(builder.getStringAttr("other"));
  EXPECT_EQ(sim.getSymName(), "other");
  EXPECT_FALSE(sim->getDiscardableAttr("sym_name"));

  // A symbol starts out public. The checks below go through each visibility: private and nested
  // symbols may be dropped once unused, a public one may not.
  EXPECT_TRUE(symbol.isPublic());
  EXPECT_FALSE(symbol.canDiscardOnUseEmpty());
  EXPECT_FALSE(symbol.isOptionalSymbol());
  EXPECT_FALSE(symbol.isDeclaration());
  symbol.setPrivate();
  EXPECT_TRUE(symbol.isPrivate());
  EXPECT_TRUE(symbol.canDiscardOnUseEmpty());
  symbol.setNested();
  EXPECT_TRUE(symbol.isNested());
  EXPECT_TRUE(symbol.canDiscardOnUseEmpty());
  symbol.setPublic();
  EXPECT_FALSE(symbol.canDiscardOnUseEmpty());
  // Nothing in the module refers to the simulation, so its uses are known to be empty even though
  // it is public again. Being unused and being discardable are separate answers.
  EXPECT_TRUE(symbol.symbolKnownUseEmpty(*module));
}

TEST_F(ProblemOpsTest, SimulationGraphRegion) {
  auto sim =
      SimulationOp::create(builder, loc, "sim", builder.getDictionaryAttr({}));
  // A graph region has no dominance between its operations, so one may use a value that is defined
  // further down in the same block. Both hooks are asked about region 0 and have to agree.
  auto kinds = cast<RegionKindInterface>(sim.getOperation());
  EXPECT_EQ(kinds.getRegionKind(0), RegionKind::Graph);
  EXPECT_FALSE(kinds.hasSSADominance(0));
  EXPECT_EQ(cast<OpAsmOpInterface>(sim.getOperation()).getDefaultDialect(), "");
}

TEST_F(ProblemOpsTest, SimulationBlockArgumentNames) {
  auto sim =
      SimulationOp::create(builder, loc, "sim", builder.getDictionaryAttr({}));
  std::vector<std::pair<Value, std::string>> names;
  // The name is copied into a string because a `StringRef` only points at the text. All three
  // calls below append to the same vector, so an unexpected name from an early call would also
  // spoil the final count.
  auto record = [&](Value value, StringRef name) {
    names.emplace_back(value, name.str());
  };
  sim.getAsmBlockArgumentNames(sim.getRegion(), record);
  EXPECT_TRUE(names.empty());

  Type i1 = builder.getI1Type();
  // Names are suggested only for the exact shape of two arguments. With a clock and two i1 values
  // nothing may be recorded, just as for the region without a block above.
  Block *block = builder.createBlock(&sim.getRegion(), {},
                                     {seq::ClockType::get(&context), i1, i1},
                                     {loc, loc, loc});
  sim.getAsmBlockArgumentNames(sim.getRegion(), record);
  EXPECT_TRUE(names.empty());

  // Removing the last argument leaves the clock and one i1, and the same block now gets both
  // names, in argument order.
  block->eraseArgument(2);
  sim.getAsmBlockArgumentNames(sim.getRegion(), record);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].first, block->getArgument(0));
  EXPECT_EQ(names[0].second, "clock");
  EXPECT_EQ(names[1].first, block->getArgument(1));
  EXPECT_EQ(names[1].second, "init");
}

} // namespace

namespace {

TEST(ProblemOpsPropertiesTest, HashAndEqualityFollowEveryField) {
  MLIRContext context;
  context.getOrLoadDialect<VerifDialect>();
  Builder builder(&context);
  BoundedModelCheckingOp::Properties a, b;
  // Both sets are filled by separate calls with equal inputs. Uniquing within the context makes
  // the resulting attributes identical, so equality and hash have to agree.
  for (auto *props : {&a, &b}) {
    props->bound = builder.getI32IntegerAttr(5);
    props->initial_values = builder.getArrayAttr({builder.getUnitAttr()});
    props->num_regs = builder.getI32IntegerAttr(1);
  }
  EXPECT_TRUE(a == b);
  EXPECT_EQ(BoundedModelCheckingOp::computePropertiesHash(a),
            BoundedModelCheckingOp::computePropertiesHash(b));
  // Only `num_regs` now differs, so an equality or a hash that left this field out would be caught
  // here.
  b.num_regs = builder.getI32IntegerAttr(2);
  EXPECT_FALSE(a == b);
  EXPECT_NE(BoundedModelCheckingOp::computePropertiesHash(a),
            BoundedModelCheckingOp::computePropertiesHash(b));
}

} // namespace
