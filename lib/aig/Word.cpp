//===- Word.cpp - Bit-vector operations on an AIG -------------------------===//

#include "aig/Word.h"

#include <algorithm>
#include <cassert>

using namespace orvane::aig;

void WordBuilder::bound(const Limits *newLimits, uint64_t newMaxVars) {
  limits = newLimits;
  maxVars = std::min(newMaxVars, kMaxVars);
}

bool WordBuilder::mustHalt(uint64_t more) {
  if (!haltReason.empty())
    return true;
  if (g.numVars() + more > maxVars) {
    haltReason =
        "the graph would have more than " + std::to_string(maxVars) + " nodes";
    return true;
  }
  if (limits && limits->reached()) {
    haltReason = limits->reason();
    return true;
  }
  return false;
}

Bits WordBuilder::constant(unsigned width, uint64_t value) {
  return constantBits(width,
                      [&](unsigned i) { return i < 64 && (value >> i & 1); });
}

Bits WordBuilder::inputs(unsigned width) {
  Bits out(width);
  for (Lit &bit : out)
    bit = g.addInput();
  return out;
}

Bits WordBuilder::bvNot(const Bits &a) {
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    out[i] = !a[i];
  return out;
}

Bits WordBuilder::bvAnd(const Bits &a, const Bits &b) {
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    out[i] = g.mkAnd(a[i], b[i]);
  return out;
}

Bits WordBuilder::bvOr(const Bits &a, const Bits &b) {
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    out[i] = g.mkOr(a[i], b[i]);
  return out;
}

Bits WordBuilder::bvXor(const Bits &a, const Bits &b) {
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    out[i] = g.mkXor(a[i], b[i]);
  return out;
}

Bits WordBuilder::addWithCarry(const Bits &a, const Bits &b, Lit carry,
                               Lit *carryOut) {
  assert(a.size() == b.size() && "operands of different widths");
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    Lit half = g.mkXor(a[i], b[i]);
    out[i] = g.mkXor(half, carry);
    carry = g.mkOr(g.mkAnd(a[i], b[i]), g.mkAnd(half, carry));
  }
  if (carryOut)
    *carryOut = carry;
  return out;
}

Bits WordBuilder::add(const Bits &a, const Bits &b) {
  return addWithCarry(a, b, Lit::falseLit(), nullptr);
}

Bits WordBuilder::sub(const Bits &a, const Bits &b) {
  return addWithCarry(a, bvNot(b), Lit::trueLit(), nullptr);
}

Bits WordBuilder::neg(const Bits &a) {
  return sub(constant(a.size(), uint64_t(0)), a);
}

Bits WordBuilder::mul(const Bits &x, const Bits &y) {
  // Shift-and-add over the bits of `b`; the partial products above the
  // width are never built. The operand with fewer bits that may be set
  // gives the rows: a constant gives one row per set bit.
  auto mayBeSet = [](const Bits &bits) {
    return std::count_if(bits.begin(), bits.end(),
                         [](Lit l) { return l != Lit::falseLit(); });
  };
  bool swap = mayBeSet(x) < mayBeSet(y);
  const Bits &a = swap ? y : x, &b = swap ? x : y;
  unsigned width = a.size();
  Bits acc = constant(width, uint64_t(0));
  // Row i adds its partial product to bits i and up: an AND and a full
  // adder (at most ten nodes) per bit.
  uint64_t estimate = 0;
  for (unsigned i = 0; i < width; ++i)
    if (b[i] != Lit::falseLit())
      estimate += uint64_t(width - i) * 10;
  if (mustHalt(estimate))
    return acc;
  for (unsigned i = 0; i < width; ++i) {
    if (b[i] == Lit::falseLit())
      continue;
    if (mustHalt())
      return acc;
    Bits partial(width, Lit::falseLit());
    for (unsigned j = i; j < width; ++j)
      partial[j] = g.mkAnd(a[j - i], b[i]);
    acc = add(acc, partial);
  }
  return acc;
}

void WordBuilder::divide(const Bits &a, const Bits &b, Bits *quotient,
                         Bits *remainder) {
  // Restoring division from the top bit down. With a zero divisor every
  // subtraction succeeds: the quotient is all ones and the remainder `a`,
  // which are the SMT-LIB results.
  unsigned width = a.size();
  Bits rem = constant(width, uint64_t(0));
  Bits q(width, Lit::falseLit());
  // Per bit of the quotient, a subtractor and a multiplexer of width + 1
  // bits: at most twelve nodes a bit.
  bool halt = mustHalt(uint64_t(width) * (width + 1) * 12);
  Bits wideB = b;
  wideB.push_back(Lit::falseLit());
  for (unsigned i = width; !halt && i-- > 0; halt = mustHalt()) {
    // The partial remainder is below `b`, so shifted it fits width + 1 bits.
    Bits shifted(width + 1);
    shifted[0] = a[i];
    for (unsigned j = 0; j < width; ++j)
      shifted[j + 1] = rem[j];
    Lit noBorrow;
    Bits diff = addWithCarry(shifted, bvNot(wideB), Lit::trueLit(), &noBorrow);
    q[i] = noBorrow;
    for (unsigned j = 0; j < width; ++j)
      rem[j] = g.mkIte(noBorrow, diff[j], shifted[j]);
  }
  if (quotient)
    *quotient = std::move(q);
  if (remainder)
    *remainder = std::move(rem);
}

Bits WordBuilder::udiv(const Bits &a, const Bits &b) {
  Bits q;
  divide(a, b, &q, nullptr);
  return q;
}

Bits WordBuilder::urem(const Bits &a, const Bits &b) {
  Bits r;
  divide(a, b, nullptr, &r);
  return r;
}

Bits WordBuilder::negateIf(Lit negate, const Bits &a) {
  return ite(negate, neg(a), a);
}

Bits WordBuilder::sdiv(const Bits &a, const Bits &b) {
  Lit signA = a.back(), signB = b.back();
  Bits q = udiv(negateIf(signA, a), negateIf(signB, b));
  return negateIf(g.mkXor(signA, signB), q);
}

Bits WordBuilder::srem(const Bits &a, const Bits &b) {
  Lit signA = a.back(), signB = b.back();
  Bits r = urem(negateIf(signA, a), negateIf(signB, b));
  return negateIf(signA, r);
}

Bits WordBuilder::smod(const Bits &a, const Bits &b) {
  // The remainder of the magnitudes, then moved to the divisor's sign: with
  // the signs different and a nonzero remainder u, -u + b or u + b.
  Lit signA = a.back(), signB = b.back();
  Bits u = urem(negateIf(signA, a), negateIf(signB, b));
  Lit zero = eq(u, constant(u.size(), uint64_t(0)));
  Bits signedU = negateIf(signA, u);
  Bits adjusted = add(signedU, b);
  Lit differ = g.mkXor(signA, signB);
  Bits byDivisor = ite(differ, adjusted, signedU);
  return ite(zero, u, byDivisor);
}

Bits WordBuilder::shift(const Bits &a, const Bits &b, bool left, Lit fill) {
  unsigned width = a.size();
  Bits cur = a;
  Lit tooFar = Lit::falseLit();
  for (unsigned i = 0; i < b.size(); ++i) {
    // Amount bits worth at least the width shift everything out.
    if (i >= 32 || (uint64_t(1) << i) >= width) {
      tooFar = g.mkOr(tooFar, b[i]);
      continue;
    }
    if (mustHalt(uint64_t(width) * 3))
      return cur;
    unsigned by = 1u << i;
    Bits next(width);
    for (unsigned j = 0; j < width; ++j) {
      Lit moved;
      if (left)
        moved = j >= by ? cur[j - by] : Lit::falseLit();
      else
        moved = j + by < width ? cur[j + by] : fill;
      next[j] = g.mkIte(b[i], moved, cur[j]);
    }
    cur = std::move(next);
  }
  for (Lit &bit : cur)
    bit = g.mkIte(tooFar, fill, bit);
  return cur;
}

Bits WordBuilder::shl(const Bits &a, const Bits &b) {
  return shift(a, b, true, Lit::falseLit());
}

Bits WordBuilder::lshr(const Bits &a, const Bits &b) {
  return shift(a, b, false, Lit::falseLit());
}

Bits WordBuilder::ashr(const Bits &a, const Bits &b) {
  return shift(a, b, false, a.back());
}

Lit WordBuilder::eq(const Bits &a, const Bits &b) {
  Lit acc = Lit::trueLit();
  for (size_t i = 0; i < a.size(); ++i)
    acc = g.mkAnd(acc, g.mkXnor(a[i], b[i]));
  return acc;
}

Lit WordBuilder::ult(const Bits &a, const Bits &b) {
  Lit less = Lit::falseLit();
  for (size_t i = 0; i < a.size(); ++i) {
    // From the bottom up: at bit i, a < b on bits 0..i when a_i < b_i, or
    // they are equal and bits below decide.
    Lit bitLess = g.mkAnd(!a[i], b[i]);
    less = g.mkOr(bitLess, g.mkAnd(g.mkXnor(a[i], b[i]), less));
  }
  return less;
}

Lit WordBuilder::slt(const Bits &a, const Bits &b) {
  // Flipping the sign bits maps the signed order onto the unsigned one.
  Bits fa = a, fb = b;
  fa.back() = !fa.back();
  fb.back() = !fb.back();
  return ult(fa, fb);
}

Bits WordBuilder::ite(Lit c, const Bits &t, const Bits &e) {
  Bits out(t.size());
  for (size_t i = 0; i < t.size(); ++i)
    out[i] = g.mkIte(c, t[i], e[i]);
  return out;
}

Bits WordBuilder::concat(const Bits &high, const Bits &low) {
  Bits out = low;
  out.insert(out.end(), high.begin(), high.end());
  return out;
}

Bits WordBuilder::extract(const Bits &a, unsigned low, unsigned width) {
  return Bits(a.begin() + low, a.begin() + low + width);
}

Bits WordBuilder::repeat(const Bits &a, unsigned count) {
  Bits out;
  out.reserve(a.size() * count);
  for (unsigned i = 0; i < count; ++i)
    out.insert(out.end(), a.begin(), a.end());
  return out;
}
