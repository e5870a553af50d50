//===- AssertionOps.cpp - Canonicalization of the assertion statements ----===//
//
// The canonicalization patterns of assert, assume and cover, unclocked and
// clocked. Every pattern looks only at the operations that directly define
// the statement's operands, so a match costs constant time.
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"

#include "mlir/IR/PatternMatch.h"
#include "llvm/Support/TypeName.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// The name by which pattern filters select a pattern: its type name, with
/// the anonymous namespace spelled as clang spells it, so that the names
/// do not depend on the compiler that built the library (GCC writes
/// "{anonymous}").
template <typename PatternT> StringRef patternDebugName() {
  constexpr StringLiteral gccAnonymous = "{anonymous}::";
  StringRef name = llvm::getTypeName<PatternT>();
  if (!name.starts_with(gccAnonymous))
    return name;
  static const std::string respelled =
      ("(anonymous namespace)::" + name.drop_front(gccAnonymous.size())).str();
  return respelled;
}

/// The hw constant that directly defines `value`; block arguments and other
/// operations give null.
hw::ConstantOp getHWConstant(Value value) {
  return value ? value.getDefiningOp<hw::ConstantOp>() : hw::ConstantOp();
}

/// Zero and one are decided at the constant's own width: a wider constant
/// is one only when its value is exactly 1.
bool isHWConstantZero(Value value) {
  hw::ConstantOp constant = getHWConstant(value);
  return constant && constant.getValue().isZero();
}

bool isHWConstantOne(Value value) {
  hw::ConstantOp constant = getHWConstant(value);
  return constant && constant.getValue().isOne();
}

/// Base of the patterns below: root `OpT`, benefit 1, and the debug name of
/// the concrete pattern `PatternT`.
template <typename PatternT, typename OpT>
struct AssertionPattern : OpRewritePattern<OpT> {
  AssertionPattern(MLIRContext *context) : OpRewritePattern<OpT>(context) {
    this->setDebugName(patternDebugName<PatternT>());
  }
};

/// Erases a statement that can never be enabled.
template <typename OpT>
struct EraseIfEnableFalse : AssertionPattern<EraseIfEnableFalse<OpT>, OpT> {
  using AssertionPattern<EraseIfEnableFalse, OpT>::AssertionPattern;

  LogicalResult matchAndRewrite(OpT op,
                                PatternRewriter &rewriter) const override {
    if (!isHWConstantZero(op.getEnable()))
      return failure();
    rewriter.eraseOp(op);
    return success();
  }
};

/// Erases a statement whose property holds trivially, whatever its enable.
template <typename OpT>
struct EraseIfPropertyTrue : AssertionPattern<EraseIfPropertyTrue<OpT>, OpT> {
  using AssertionPattern<EraseIfPropertyTrue, OpT>::AssertionPattern;

  LogicalResult matchAndRewrite(OpT op,
                                PatternRewriter &rewriter) const override {
    Value property = op.getProperty();
    auto boolean = property.getDefiningOp<ltl::BooleanConstantOp>();
    if (boolean ? !boolean.getValue() : !isHWConstantOne(property))
      return failure();
    rewriter.eraseOp(op);
    return success();
  }
};

/// Drops an enable that always holds, keeping everything else in place.
template <typename OpT>
struct RemoveEnableTrue : AssertionPattern<RemoveEnableTrue<OpT>, OpT> {
  using AssertionPattern<RemoveEnableTrue, OpT>::AssertionPattern;

  LogicalResult matchAndRewrite(OpT op,
                                PatternRewriter &rewriter) const override {
    if (!isHWConstantOne(op.getEnable()))
      return failure();
    rewriter.modifyOpInPlace(op, [&] { op.getEnableMutable().clear(); });
    return success();
  }
};

// The ltl clock edges convert into ours by number.
static_assert(static_cast<uint32_t>(ltl::ClockEdge::Pos) ==
                  static_cast<uint32_t>(ClockEdge::PosEdge) &&
              static_cast<uint32_t>(ltl::ClockEdge::Neg) ==
                  static_cast<uint32_t>(ClockEdge::NegEdge) &&
              static_cast<uint32_t>(ltl::ClockEdge::Both) ==
                  static_cast<uint32_t>(ClockEdge::BothEdges));

/// Moves the clock of an `ltl.clock` property onto the statement itself.
/// Discardable attributes of the statement are not carried over.
template <typename ClockedOpT, typename OpT>
struct LowerToClocked : AssertionPattern<LowerToClocked<ClockedOpT, OpT>, OpT> {
  using AssertionPattern<LowerToClocked, OpT>::AssertionPattern;

  LogicalResult matchAndRewrite(OpT op,
                                PatternRewriter &rewriter) const override {
    auto clock = op.getProperty().template getDefiningOp<ltl::ClockOp>();
    if (!clock)
      return failure();
    auto edge = static_cast<ClockEdge>(static_cast<uint32_t>(clock.getEdge()));
    rewriter.replaceOpWithNewOp<ClockedOpT>(op, clock.getInput(), edge,
                                            clock.getClock(), op.getEnable(),
                                            op.getLabelAttr());
    return success();
  }
};

} // namespace

// The unclocked statements try the erasing patterns before dropping the
// enable; the clocked ones drop a true enable first.

void AssertOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                           MLIRContext *context) {
  results.add<EraseIfEnableFalse<AssertOp>, EraseIfPropertyTrue<AssertOp>,
              RemoveEnableTrue<AssertOp>,
              LowerToClocked<ClockedAssertOp, AssertOp>>(context);
}

void AssumeOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                           MLIRContext *context) {
  results.add<EraseIfEnableFalse<AssumeOp>, EraseIfPropertyTrue<AssumeOp>,
              RemoveEnableTrue<AssumeOp>,
              LowerToClocked<ClockedAssumeOp, AssumeOp>>(context);
}

void CoverOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                          MLIRContext *context) {
  results
      .add<RemoveEnableTrue<CoverOp>, LowerToClocked<ClockedCoverOp, CoverOp>>(
          context);
}

void ClockedAssertOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                                  MLIRContext *context) {
  results.add<RemoveEnableTrue<ClockedAssertOp>,
              EraseIfEnableFalse<ClockedAssertOp>,
              EraseIfPropertyTrue<ClockedAssertOp>>(context);
}

void ClockedAssumeOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                                  MLIRContext *context) {
  results.add<RemoveEnableTrue<ClockedAssumeOp>,
              EraseIfEnableFalse<ClockedAssumeOp>,
              EraseIfPropertyTrue<ClockedAssumeOp>>(context);
}

void ClockedCoverOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                                 MLIRContext *context) {
  results.add<RemoveEnableTrue<ClockedCoverOp>>(context);
}
