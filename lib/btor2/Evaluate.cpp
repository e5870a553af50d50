//===- Evaluate.cpp - BTOR2 operators on concrete values ------------------===//
//
// The operators' meaning written directly on APInt, apart from their
// translation into `arith`: it folds initial values and replays witnesses,
// and so checks the translation from the outside.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

using namespace llvm;
using namespace orvane::btor2;

static APInt bit(bool value) { return APInt(1, value ? 1 : 0); }

// Division by zero as SMT-LIB's bit-vectors define it.
static APInt udiv(const APInt &a, const APInt &b) {
  // APInt's own division must not be given a zero divisor, so it is caught first.
  return b.isZero() ? APInt::getAllOnes(a.getBitWidth()) : a.udiv(b);
}
static APInt urem(const APInt &a, const APInt &b) {
  return b.isZero() ? a : a.urem(b);
}
// Divides the magnitudes and then sets the sign: -7 / 2 gives 3, then -3. The lowest value negates
// to itself but reads correctly as an unsigned magnitude: -8 in 4 bits is 8. With a zero divisor
// the result is -1 for a nonnegative dividend and 1 for a negative one.
static APInt sdiv(const APInt &a, const APInt &b) {
  bool negA = a.isNegative(), negB = b.isNegative();
  APInt q = udiv(negA ? -a : a, negB ? -b : b);
  return negA != negB ? -q : q;
}
// The result takes the dividend's sign: -7 by 2 gives -1. With a zero divisor urem returns the
// magnitude, and negating it back restores the dividend.
static APInt srem(const APInt &a, const APInt &b) {
  bool negA = a.isNegative();
  APInt r = urem(negA ? -a : a, b.isNegative() ? -b : b);
  return negA ? -r : r;
}
// The remainder with the sign of the divisor.
static APInt smod(const APInt &a, const APInt &b) {
  bool negA = a.isNegative(), negB = b.isNegative();
  APInt u = urem(negA ? -a : a, negB ? -b : b);
  // A zero remainder must return here, since adding the divisor below would turn it into the
  // divisor.
  if (u.isZero() || b.isZero())
    return b.isZero() ? a : u;
  if (!negA && !negB)
    return u;
  // With different signs the divisor is added to bring the result to its side of zero: -7 by 2
  // gives -1 + 2 = 1, and 7 by -2 gives 1 - 2 = -1.
  if (negA && !negB)
    return -u + b;
  if (!negA && negB)
    return u + b;
  return -u;
}

static APInt shift(const APInt &a, const APInt &amount, Kind kind) {
  unsigned width = a.getBitWidth();
  // The amount is unsigned and may be wider than 64 bits; ruling out large ones first lets
  // getZExtValue read the rest. Shifting everything out leaves zeros, or copies of the sign bit
  // for Sra.
  if (amount.uge(width))
    return kind == Kind::Sra && a.isNegative() ? APInt::getAllOnes(width)
                                               : APInt::getZero(width);
  unsigned n = amount.getZExtValue();
  return kind == Kind::Sll   ? a.shl(n)
         : kind == Kind::Srl ? a.lshr(n)
                             : a.ashr(n);
}

static APInt rotate(const APInt &a, const APInt &amount, bool left) {
  unsigned width = a.getBitWidth();
  // Rotation is periodic in the width: 10 on 8 bits rotates by 2. The width must itself fit in the
  // amount's bits, which holds when both operands are equally wide.
  unsigned n = amount.urem(APInt(amount.getBitWidth(), width)).getZExtValue();
  return left ? a.rotl(n) : a.rotr(n);
}

// Computes one node from its operands' values, given in order; it does not walk the graph, so the
// caller evaluates the operands first. Operators on arrays belong to evaluateValue.
APInt orvane::btor2::evaluate(const Node &node, ArrayRef<APInt> args) {
  unsigned w = node.width;
  // Operands are fetched on use, so kinds without any, such as Const, never index an empty args.
  auto a = [&]() -> const APInt & { return args[0]; };
  auto b = [&]() -> const APInt & { return args[1]; };
  switch (node.kind) {
  case Kind::Input:
  case Kind::State:
  case Kind::Init:
  case Kind::Next:
  case Kind::Output:
  case Kind::Bad:
  case Kind::Constraint:
    // These kinds pass on their last operand, or give zero when they have none. APInt gets at
    // least one bit even if the node's width is 0.
    return args.empty() ? APInt(std::max(w, 1u), 0) : args.back();
  case Kind::Const:
    return node.value;
  case Kind::Not:
    return ~a();
  case Kind::Inc:
    return a() + 1;
  case Kind::Dec:
    return a() - 1;
  case Kind::Neg:
    return -a();
  case Kind::RedAnd:
    return bit(a().isAllOnes());
  case Kind::RedOr:
    return bit(!a().isZero());
  case Kind::RedXor:
    // The parity of the set bits: 1011 has three, so the result is 1.
    return bit(a().popcount() % 2);
  case Kind::Sext:
    return a().sext(w);
  case Kind::Uext:
    return a().zext(w);
  case Kind::Slice:
    // Both bounds are inclusive: upper 7 and lower 4 take four bits.
    return a().extractBits(node.upper - node.lower + 1, node.lower);
  case Kind::And:
    return a() & b();
  case Kind::Nand:
    return ~(a() & b());
  case Kind::Nor:
    return ~(a() | b());
  case Kind::Or:
    return a() | b();
  case Kind::Xnor:
    return ~(a() ^ b());
  case Kind::Xor:
    return a() ^ b();
  case Kind::Iff:
    return bit(a() == b());
  case Kind::Implies:
    // Operands of any width count as true when nonzero.
    return bit(a().isZero() || !b().isZero());
  case Kind::Eq:
    return bit(a() == b());
  case Kind::Neq:
    return bit(a() != b());
  case Kind::Ugt:
    return bit(a().ugt(b()));
  case Kind::Ugte:
    return bit(a().uge(b()));
  case Kind::Ult:
    return bit(a().ult(b()));
  case Kind::Ulte:
    return bit(a().ule(b()));
  case Kind::Sgt:
    return bit(a().sgt(b()));
  case Kind::Sgte:
    return bit(a().sge(b()));
  case Kind::Slt:
    return bit(a().slt(b()));
  case Kind::Slte:
    return bit(a().sle(b()));
  case Kind::Add:
    return a() + b();
  case Kind::Sub:
    return a() - b();
  case Kind::Mul:
    return a() * b();
  case Kind::Udiv:
    return udiv(a(), b());
  case Kind::Urem:
    return urem(a(), b());
  case Kind::Sdiv:
    return sdiv(a(), b());
  case Kind::Srem:
    return srem(a(), b());
  case Kind::Smod:
    return smod(a(), b());
  case Kind::Sll:
  case Kind::Srl:
  case Kind::Sra:
    return shift(a(), b(), node.kind);
  case Kind::Rol:
    return rotate(a(), b(), true);
  case Kind::Ror:
    return rotate(a(), b(), false);
  // One extra bit holds the exact sum, so overflow shows as a result that no longer fits n bits: 9
  // + 8 = 17 does not fit 4.
  case Kind::Uaddo: {
    unsigned n = a().getBitWidth();
    return bit(!(a().zext(n + 1) + b().zext(n + 1)).isIntN(n));
  }
  // An unsigned subtraction borrows exactly when a is below b.
  case Kind::Usubo:
    return bit(a().ult(b()));
  // A product needs up to twice the bits: 15 * 15 = 225 takes 8 bits for 4-bit operands.
  case Kind::Umulo: {
    unsigned n = a().getBitWidth();
    return bit(!(a().zext(2 * n) * b().zext(2 * n)).isIntN(n));
  }
  // Sign extension keeps the sum exact: in 4 bits 7 + 1 = 8 is above the highest value, 7, and so
  // overflows.
  case Kind::Saddo: {
    unsigned n = a().getBitWidth();
    return bit(!(a().sext(n + 1) + b().sext(n + 1)).isSignedIntN(n));
  }
  case Kind::Ssubo: {
    unsigned n = a().getBitWidth();
    return bit(!(a().sext(n + 1) - b().sext(n + 1)).isSignedIntN(n));
  }
  case Kind::Smulo: {
    unsigned n = a().getBitWidth();
    return bit(!(a().sext(2 * n) * b().sext(2 * n)).isSignedIntN(n));
  }
  // The one quotient out of range is the lowest value by -1: in 4 bits, -8 / -1 = 8.
  case Kind::Sdivo:
    return bit(a().isMinSignedValue() && b().isAllOnes());
  case Kind::Concat:
    return a().concat(b());
  case Kind::Ite:
    return args[0].getBoolValue() ? args[1] : args[2];
  case Kind::Read:
  case Kind::Write:
    break; // arrays: evaluateValue
  }
  return APInt(std::max(w, 1u), 0);
}

// Indices without an element of their own read as the fill. The reference points into the array,
// so a later set may invalidate it.
const APInt &ArrayValue::at(uint64_t index) const {
  auto it = elements.find(index);
  return it == elements.end() ? fill : it->second;
}

void ArrayValue::set(uint64_t index, const APInt &value) {
  // Elements equal to the fill are not kept, so that an array's elements
  // are those that differ from it.
  if (value == fill)
    elements.erase(index);
  else
    elements.insert_or_assign(index, value);
}

// Compares contents, not representation: arrays with different fills are still equal if every
// index is named by one of them and the values agree.
bool ArrayValue::equals(const ArrayValue &other) const {
  for (const auto &[index, value] : elements)
    if (value != other.at(index))
      return false;
  for (const auto &[index, value] : other.elements)
    if (value != at(index))
      return false;
  // Indices that neither names hold the fills, when there are any.
  uint64_t named = elements.size();
  // Counts the indices named by either array, each once. With 2-bit indices and different fills,
  // all 4 must be named, or some index would read as two different fills.
  for (const auto &entry : other.elements)
    named += !elements.count(entry.first);
  return fill == other.fill || named == uint64_t(1) << indexWidth;
}

// Handles the operators that touch arrays and leaves the rest to evaluate. A result carries either
// bits or an array pointer, the other being empty.
NodeValue orvane::btor2::evaluateValue(const Node &node,
                                       ArrayRef<NodeValue> args) {
  auto array = [&](unsigned i) -> const ArrayValue & { return *args[i].array; };
  switch (node.kind) {
  case Kind::Read:
    return {array(0).at(args[1].bits.getZExtValue()), nullptr};
  case Kind::Write: {
    // The write goes to a copy, since the operand's array may still be in use as the value from
    // before the write.
    auto written = std::make_shared<ArrayValue>(array(0));
    written->set(args[1].bits.getZExtValue(), args[2].bits);
    return {APInt(), std::move(written)};
  }
  case Kind::Ite:
    if (node.isArray())
      return args[0].bits.getBoolValue() ? args[1] : args[2];
    break;
  case Kind::Eq:
  case Kind::Neq:
    if (args[0].array) {
      bool same = array(0).equals(array(1));
      // Comparing with the kind flips the answer for Neq: unequal arrays give false == false,
      // hence 1.
      return {bit(same == (node.kind == Kind::Eq)), nullptr};
    }
    break;
  default:
    break;
  }
  SmallVector<APInt, 3> bits;
  for (const NodeValue &arg : args)
    bits.push_back(arg.bits);
  return {evaluate(node, bits), nullptr};
}
