//===- ToSMT.cpp - Circuits in MLIR's smt dialect -------------------------===//
#include "tosmt/ToSMT.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/Transforms/FuncConversions.h"
#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "mlir/IR/IRMapping.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::tosmt;

// Types with no conversion here fail to convert, which in turn fails the lowering in
// `buildStepFunction`. Both `i1` and a clock end up as `!smt.bv<1>`, never as `!smt.bool`, so each
// pattern that produces or consumes a boolean has to go through `boolToBit` or `bitToBool`.
void tosmt::populateCircuitToSMTTypeConversions(TypeConverter &converter) {
  converter.addConversion([](Type type) -> std::optional<Type> {
    // Types already in smt form map to themselves. This is what makes converted values count as
    // legal.
    if (isa<smt::BitVectorType, smt::BoolType>(type))
      return type;
    return std::nullopt;
  });
  converter.addConversion([](IntegerType type) -> std::optional<Type> {
    // A bit vector of smt has at least one bit, so `i0` has no counterpart. `i8` becomes
    // `!smt.bv<8>`.
    if (!type.isSignless() || type.getWidth() == 0)
      return std::nullopt;
    return smt::BitVectorType::get(type.getContext(), type.getWidth());
  });
  converter.addConversion([](seq::ClockType type) -> Type {
    return smt::BitVectorType::get(type.getContext(), 1);
  });
  // The identity makes the result of the `hw::ArrayType` conversion below legal in its turn.
  converter.addConversion([](smt::ArrayType type) { return type; });
  converter.addConversion([](hw::ArrayType type) -> Type {
    MLIRContext *context = type.getContext();
    // The smt array is keyed by a bit vector of the index width, so it has an element for every
    // index of that width: an index width of 3 gives 8 elements.
    return smt::ArrayType::get(
        context, smt::BitVectorType::get(context, type.getIndexWidth()),
        smt::BitVectorType::get(context, type.getElementWidth()));
  });
}

namespace {
// `ite(cond, #b1, #b0)`: booleans of smt become the `!smt.bv<1>` of `i1`.
Value boolToBit(OpBuilder &builder, Location loc, Value cond) {
  // The arguments are the value and then the width, here 1 in one bit.
  Value one = smt::BVConstantOp::create(builder, loc, 1, 1);
  Value zero = smt::BVConstantOp::create(builder, loc, 0, 1);
  return smt::IteOp::create(builder, loc, cond, one, zero);
}
// Inverse of `boolToBit`, for places such as the condition of `ite` that take an smt boolean and
// not a bit.
Value bitToBool(OpBuilder &builder, Location loc, Value bit) {
  Value one = smt::BVConstantOp::create(builder, loc, 1, 1);
  return smt::EqOp::create(builder, loc, bit, one);
}

// The smt op takes the converted operands in the same order and infers its
// result type from them.
template <typename SourceOp, typename TargetOp>
struct DirectPattern : OpConversionPattern<SourceOp> {
  using OpConversionPattern<SourceOp>::OpConversionPattern;
  LogicalResult
  matchAndRewrite(SourceOp op, typename SourceOp::Adaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // The adaptor holds the operands after conversion, while `op` still has those of the source
    // types.
    rewriter.replaceOpWithNewOp<TargetOp>(op, adaptor.getOperands());
    return success();
  }
};

// Computes `a - b` as `a + (-b)`, which is the same modulo 2^width. In four bits, 3 - 5 negates 5
// to 11, and 3 + 11 = 14 is the pattern of -2.
struct SubPattern : OpConversionPattern<arith::SubIOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::SubIOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    Value negated =
        smt::BVNegOp::create(rewriter, op.getLoc(), adaptor.getRhs());
    rewriter.replaceOpWithNewOp<smt::BVAddOp>(op, adaptor.getLhs(), negated);
    return success();
  }
};

template <typename SourceOp>
struct ConstantPattern : OpConversionPattern<SourceOp> {
  using OpConversionPattern<SourceOp>::OpConversionPattern;
  LogicalResult
  matchAndRewrite(SourceOp op, typename SourceOp::Adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // `arith.constant` also holds floats, dense vectors and `index` values. An `index` constant is
    // an `IntegerAttr` too, hence the second test on its type; none of these has a bit vector form
    // here.
    auto value = dyn_cast<IntegerAttr>(op.getValueAttr());
    if (!value || !isa<IntegerType>(value.getType()))
      return failure();
    // The `APInt` carries its own width, so the constant gets the width of the source type.
    rewriter.replaceOpWithNewOp<smt::BVConstantOp>(op, value.getValue());
    return success();
  }
};

// Builds the comparison as an smt boolean, then turns it into a bit, because users of the `i1`
// result expect a `!smt.bv<1>`.
struct CmpPattern : OpConversionPattern<arith::CmpIOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::CmpIOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    Location loc = op.getLoc();
    Value lhs = adaptor.getLhs(), rhs = adaptor.getRhs();
    Value cond;
    auto compare = [&](smt::BVCmpPredicate predicate) {
      return smt::BVCmpOp::create(rewriter, loc, predicate, lhs, rhs);
    };
    // Bit vectors have no sign, so signedness lives in the predicate alone. In four bits, 15
    // against 1 is true for `slt`, which reads 15 as -1, and false for `ult`. The switch has no
    // default: a predicate without a case would leave `cond` null.
    switch (op.getPredicate()) {
    case arith::CmpIPredicate::eq:
      cond = smt::EqOp::create(rewriter, loc, lhs, rhs);
      break;
    case arith::CmpIPredicate::ne:
      cond = smt::DistinctOp::create(rewriter, loc, lhs, rhs);
      break;
    case arith::CmpIPredicate::slt:
      cond = compare(smt::BVCmpPredicate::slt);
      break;
    case arith::CmpIPredicate::sle:
      cond = compare(smt::BVCmpPredicate::sle);
      break;
    case arith::CmpIPredicate::sgt:
      cond = compare(smt::BVCmpPredicate::sgt);
      break;
    case arith::CmpIPredicate::sge:
      cond = compare(smt::BVCmpPredicate::sge);
      break;
    case arith::CmpIPredicate::ult:
      cond = compare(smt::BVCmpPredicate::ult);
      break;
    case arith::CmpIPredicate::ule:
      cond = compare(smt::BVCmpPredicate::ule);
      break;
    case arith::CmpIPredicate::ugt:
      cond = compare(smt::BVCmpPredicate::ugt);
      break;
    case arith::CmpIPredicate::uge:
      cond = compare(smt::BVCmpPredicate::uge);
      break;
    }
    rewriter.replaceOp(op, boolToBit(rewriter, loc, cond));
    return success();
  }
};

struct SelectPattern : OpConversionPattern<arith::SelectOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::SelectOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // `bitToBool` compares with a one-bit constant, so the condition has to be a bit vector. The
    // test comes before any op is created, as the driver runs without rollback.
    if (!isa<smt::BitVectorType>(adaptor.getCondition().getType()))
      return failure();
    Value cond = bitToBool(rewriter, op.getLoc(), adaptor.getCondition());
    // The two branches may be bit vectors or arrays, since `ite` takes any sort as long as both
    // agree.
    rewriter.replaceOpWithNewOp<smt::IteOp>(op, cond, adaptor.getTrueValue(),
                                            adaptor.getFalseValue());
    return success();
  }
};

// The value must already be converted; the cast asserts on anything but a bit vector.
unsigned widthOf(Value value) {
  return cast<smt::BitVectorType>(value.getType()).getWidth();
}

struct ExtUIPattern : OpConversionPattern<arith::ExtUIOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::ExtUIOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // `arith.extui` requires a strictly wider result, so `extra` is at least 1 and the constant
    // below never has zero width.
    unsigned extra =
        op.getType().getIntOrFloatBitWidth() - widthOf(adaptor.getIn());
    Value zeros = smt::BVConstantOp::create(rewriter, op.getLoc(), 0, extra);
    // The first operand of a concat supplies the high bits. Extending 1010 from `i4` to `i8` gives
    // 0000 followed by 1010; swapping the operands would shift the value left instead.
    rewriter.replaceOpWithNewOp<smt::ConcatOp>(op, zeros, adaptor.getIn());
    return success();
  }
};

// Extends by copying the sign bit into the new high bits. For 1010 (-6) from `i4` to `i8`, bit 3
// is 1, repeated four times to 1111, and the concat gives 11111010, again -6.
struct ExtSIPattern : OpConversionPattern<arith::ExtSIOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::ExtSIOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    Location loc = op.getLoc();
    unsigned width = widthOf(adaptor.getIn());
    unsigned extra = op.getType().getIntOrFloatBitWidth() - width;
    // An extract is given by its lowest bit and its result type, so the one-bit type selects
    // exactly bit `width - 1`.
    Value sign = smt::ExtractOp::create(
        rewriter, loc, smt::BitVectorType::get(getContext(), 1),
        rewriter.getI32IntegerAttr(width - 1), adaptor.getIn());
    Value fill = smt::RepeatOp::create(rewriter, loc, extra, sign);
    rewriter.replaceOpWithNewOp<smt::ConcatOp>(op, fill, adaptor.getIn());
    return success();
  }
};

struct TruncIPattern : OpConversionPattern<arith::TruncIOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(arith::TruncIOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // Starts at bit 0 and takes as many bits as the result type has: 10110101 truncated to `i4`
    // leaves 0101.
    rewriter.replaceOpWithNewOp<smt::ExtractOp>(
        op, getTypeConverter()->convertType(op.getType()),
        rewriter.getI32IntegerAttr(0), adaptor.getIn());
    return success();
  }
};

struct ConstClockPattern : OpConversionPattern<seq::ConstClockOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(seq::ConstClockOp op, OpAdaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // `High` gives 1 and every other value gives 0, in one bit.
    rewriter.replaceOpWithNewOp<smt::BVConstantOp>(
        op, op.getValue() == seq::ClockConst::High ? 1 : 0, 1);
    return success();
  }
};

// A clock and its level are the same bit.
template <typename SourceOp>
struct ForwardPattern : OpConversionPattern<SourceOp> {
  using OpConversionPattern<SourceOp>::OpConversionPattern;
  LogicalResult
  matchAndRewrite(SourceOp op, typename SourceOp::Adaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // Works without a cast because the operand and the result both convert to `!smt.bv<1>`; the op
    // itself disappears.
    rewriter.replaceOp(op, adaptor.getOperands());
    return success();
  }
};

struct ArrayBroadcastPattern : OpConversionPattern<hw::ArrayBroadcastOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(hw::ArrayBroadcastOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // The result type is passed explicitly, because the broadcast value fixes the element type but
    // not the index width.
    rewriter.replaceOpWithNewOp<smt::ArrayBroadcastOp>(
        op, getTypeConverter()->convertType(op.getType()), adaptor.getValue());
    return success();
  }
};

struct ArrayEqPattern : OpConversionPattern<hw::ArrayEqOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(hw::ArrayEqOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // Equality on smt arrays compares them as a whole: they are equal when they agree at every
    // index.
    Value same = smt::EqOp::create(rewriter, op.getLoc(), adaptor.getLhs(),
                                   adaptor.getRhs());
    rewriter.replaceOp(op, boolToBit(rewriter, op.getLoc(), same));
    return success();
  }
};

struct CastPattern : OpConversionPattern<UnrealizedConversionCastOp> {
  using OpConversionPattern::OpConversionPattern;
  LogicalResult
  matchAndRewrite(UnrealizedConversionCastOp op, OpAdaptor adaptor,
                  ConversionPatternRewriter &rewriter) const override {
    // Only a cast from one value to one of the same source type can be dropped, since both sides
    // then convert alike. Any other cast fails to match, and with it the full conversion.
    if (op.getNumOperands() != 1 || op.getNumResults() != 1 ||
        op.getOperand(0).getType() != op.getResult(0).getType())
      return failure();
    rewriter.replaceOp(op, adaptor.getOperands());
    return success();
  }
};
} // namespace

// The patterns keep a pointer to `converter`, so it must outlive them. An operation that can
// appear in a circuit's `order` needs an entry here, or `buildStepFunction` fails on it.
void tosmt::populateCircuitToSMTPatterns(const TypeConverter &converter,
                                         RewritePatternSet &patterns) {
  // Where arith leaves the result undefined, the smt ops still have a definite one: unsigned
  // division by zero yields all ones, and a left shift by the width or more yields 0.
  patterns
      .add<ConstantPattern<hw::ConstantOp>, ConstantPattern<arith::ConstantOp>,
           DirectPattern<arith::AddIOp, smt::BVAddOp>, SubPattern,
           DirectPattern<arith::MulIOp, smt::BVMulOp>,
           DirectPattern<arith::DivUIOp, smt::BVUDivOp>,
           DirectPattern<arith::DivSIOp, smt::BVSDivOp>,
           DirectPattern<arith::RemUIOp, smt::BVURemOp>,
           DirectPattern<arith::RemSIOp, smt::BVSRemOp>,
           DirectPattern<arith::AndIOp, smt::BVAndOp>,
           DirectPattern<arith::OrIOp, smt::BVOrOp>,
           DirectPattern<arith::XOrIOp, smt::BVXOrOp>,
           DirectPattern<arith::ShLIOp, smt::BVShlOp>,
           DirectPattern<arith::ShRUIOp, smt::BVLShrOp>,
           DirectPattern<arith::ShRSIOp, smt::BVAShrOp>, CmpPattern,
           SelectPattern, ExtUIPattern, ExtSIPattern, TruncIPattern,
           ConstClockPattern, DirectPattern<seq::ClockInverterOp, smt::BVNotOp>,
           ForwardPattern<seq::ToClockOp>, ForwardPattern<seq::FromClockOp>,
           CastPattern, DirectPattern<hw::ArrayReadOp, smt::ArraySelectOp>,
           DirectPattern<hw::ArrayWriteOp, smt::ArrayStoreOp>,
           ArrayBroadcastPattern, ArrayEqPattern>(converter,
                                                  patterns.getContext());
}

// Gives the text of the `check.port` attribute on annotated arguments.
static StringRef portKindName(PortKind kind) {
  switch (kind) {
  case PortKind::Clock:
    return "clock";
  case PortKind::Input:
    return "input";
  case PortKind::Symbolic:
    return "symbolic";
  case PortKind::Register:
    return "register";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

// Gives the `check.result` text of a statement's condition; the other results use "next", "clock"
// and "output" there.
static StringRef statementKindName(StatementKind kind) {
  switch (kind) {
  case StatementKind::Assert:
    return "assert";
  case StatementKind::Assume:
    return "assume";
  case StatementKind::Cover:
    return "cover";
  }
  return "";
}

// Clones the circuit's logic into a function over the source types, then converts that function to
// smt in place. Arguments follow `circuit.ports`; results come in four groups: next register
// values, statement conditions, statement clocks, outputs. With 2 registers, 3 statements of which
// only the second has a clock, and 1 output, `numNext` is 2, `condition` is {2, 3, 4}, `clock` is
// {-1, 5, -1} and `firstOutput` is 6. On failure `error` is set, but `layout` has been overwritten
// already.
FailureOr<func::FuncOp>
tosmt::buildStepFunction(const Circuit &circuit, OpBuilder &builder,
                         Location loc, StringRef name, StepLayout &layout,
                         CircuitError &error, bool annotate) {
  MLIRContext *context = builder.getContext();
  Type i1 = builder.getI1Type();
  SmallVector<Type> argTypes, resultTypes;
  SmallVector<Attribute> argAttrs, resultAttrs;
  auto attr = [&](StringRef key, StringRef value) {
    return builder.getNamedAttr(key, builder.getStringAttr(value));
  };
  for (const Port &port : circuit.ports) {
    argTypes.push_back(port.value.getType());
    if (annotate)
      argAttrs.push_back(builder.getDictionaryAttr(
          {attr("check.name", port.name),
           attr("check.port", portKindName(port.kind))}));
  }
  // The lists below are appended to, so a layout used before must be emptied first.
  layout = StepLayout();
  for (const Register &reg : circuit.registers) {
    resultTypes.push_back(reg.next.getType());
    resultAttrs.push_back(
        builder.getDictionaryAttr({attr("check.result", "next")}));
  }
  layout.numNext = circuit.registers.size();
  for (const Statement &statement : circuit.statements) {
    // The index is taken before the push, so it is the position of the result added next.
    layout.condition.push_back(resultTypes.size());
    resultTypes.push_back(i1);
    resultAttrs.push_back(builder.getDictionaryAttr(
        {attr("check.label", statement.label),
         attr("check.result", statementKindName(statement.kind))}));
  }
  // A separate loop keeps the conditions contiguous. `clock` gets an entry even for a statement
  // without one, -1, so that it stays parallel to `circuit.statements`.
  for (const Statement &statement : circuit.statements) {
    layout.clock.push_back(statement.clock ? int(resultTypes.size()) : -1);
    if (!statement.clock)
      continue;
    resultTypes.push_back(i1);
    resultAttrs.push_back(builder.getDictionaryAttr(
        {attr("check.label", statement.label), attr("check.result", "clock")}));
  }
  // Equals the total number of results when the circuit has no outputs.
  layout.firstOutput = resultTypes.size();
  for (Value output : circuit.outputs) {
    resultTypes.push_back(output.getType());
    resultAttrs.push_back(
        builder.getDictionaryAttr({attr("check.result", "output")}));
  }

  auto func = func::FuncOp::create(
      builder, loc, name, builder.getFunctionType(argTypes, resultTypes));
  if (annotate) {
    func.setAllArgAttrs(argAttrs);
    func.setAllResultAttrs(resultAttrs);
  }
  Block *body = func.addEntryBlock();
  IRMapping mapping;
  for (auto [port, arg] : llvm::zip(circuit.ports, body->getArguments()))
    mapping.map(port.value, arg);

  // Gives the caller back its insertion point on return, on the failure path as well.
  OpBuilder::InsertionGuard guard(builder);
  builder.setInsertionPointToStart(body);
  // `clone` leaves an operand that has no mapping pointing at the original circuit, so `order`
  // must list definitions before their uses. Boolean constants of ltl are skipped because no
  // pattern lowers them; a constant property is rebuilt from `constantProperty` below.
  for (Operation *op : circuit.order)
    if (!isa<ltl::BooleanConstantOp>(op))
      builder.clone(*op, mapping);
  // Must be filled in the same order as `resultTypes` above, or the indices in `layout` would name
  // the wrong results.
  SmallVector<Value> results;
  for (const Register &reg : circuit.registers)
    results.push_back(mapping.lookup(reg.next));
  for (const Statement &statement : circuit.statements) {
    Location at = statement.op->getLoc();
    Value property =
        statement.property
            ? mapping.lookup(statement.property)
            : arith::ConstantOp::create(
                  builder, at, builder.getBoolAttr(statement.constantProperty));
    // A disabled statement must have no effect: an assert or assume then counts as true, a cover
    // as not reached. With enable 0 and property 0, an assert yields 1 and a cover 0.
    if (statement.enable) {
      bool isCover = statement.kind == StatementKind::Cover;
      Value otherwise =
          arith::ConstantOp::create(builder, at, builder.getBoolAttr(!isCover));
      property = arith::SelectOp::create(
          builder, at, mapping.lookup(statement.enable), property, otherwise);
    }
    results.push_back(property);
  }
  for (const Statement &statement : circuit.statements)
    if (statement.clock)
      results.push_back(mapping.lookup(statement.clock));
  for (Value output : circuit.outputs)
    results.push_back(mapping.lookup(output));
  func::ReturnOp::create(builder, loc, results);

  TypeConverter converter;
  populateCircuitToSMTTypeConversions(converter);
  RewritePatternSet patterns(context);
  populateCircuitToSMTPatterns(converter, patterns);
  populateFunctionOpInterfaceTypeConversionPattern<func::FuncOp>(patterns,
                                                                 converter);
  populateReturnOpTypeConversionPattern(patterns, converter);
  ConversionTarget target(*context);
  target.addLegalDialect<smt::SMTDialect>();
  // The function starts out with source types, so it is illegal until its signature, and with it
  // the entry block's arguments, has been converted.
  target.addDynamicallyLegalOp<func::FuncOp>([&](func::FuncOp op) {
    return converter.isSignatureLegal(op.getFunctionType());
  });
  target.addDynamicallyLegalOp<func::ReturnOp>(
      [&](func::ReturnOp op) { return converter.isLegal(op); });
  // Every pattern fails, if it does, before it changes anything, so the
  // driver need not keep what it would take to roll a pattern back: with
  // rollback on, lowering a long chain of operations takes time quadratic
  // in its length.
  ConversionConfig config;
  config.allowPatternRollback = false;
  // A full conversion fails if any operation is left that the target does not declare legal, so
  // success means that the body holds only smt operations and the return.
  if (failed(applyFullConversion(func, target, std::move(patterns), config))) {
    error = {loc, "the circuit could not be lowered to smt"};
    // Conversion may have stopped halfway, so the function is removed and the caller never finds a
    // partly lowered one.
    func.erase();
    return failure();
  }
  // The signature is updated in place, so this handle still refers to the converted function.
  return func;
}
