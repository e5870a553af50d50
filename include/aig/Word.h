//===- Word.h - Bit-vector operations on an AIG -----------------*- C++ -*-===//
//
// Bit-vectors as vectors of literals, least significant bit first, and the
// SMT-LIB bit-vector operations on them. Results have the SMT-LIB meaning
// everywhere, also where hardware languages leave it open: `udiv x 0` is all
// ones, `urem x 0` is `x`, `sdiv x 0` is 1 for a negative `x` and all ones
// otherwise, `srem x 0` and `smod x 0` are `x`, and a shift by at least the
// width gives zero (`ashr`: copies of the sign bit).
//
// Operands of binary operations have the same width unless said otherwise.
//
// A multiplier or divider of W bits is about W^2 nodes: a builder given
// bounds (`bound`) estimates such an operation's nodes before it builds it
// and looks at the limits as it goes. Past either it halts: what it returns
// from then on is meaningless, and `halted()` says why it stopped.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_WORD_H
#define ORVANE_AIG_WORD_H

#include "aig/AIG.h"
#include "aig/Engines.h"

#include <string>
#include <vector>

namespace orvane::aig {

using Bits = std::vector<Lit>;

class WordBuilder {
public:
  explicit WordBuilder(AIG &aig) : g(aig) {}

  AIG &aig() { return g; }

  /// Halts the builder once `limits` (when given; kept by the caller) are
  /// reached, or before an operation that would take the graph past
  /// `maxVars` variables.
  void bound(const Limits *limits, uint64_t maxVars);
  /// Why the builder halted; empty while it has not.
  const std::string &halted() const { return haltReason; }
  /// Halts, unless halted already, when the limits are reached or `more`
  /// variables would take the graph past its bound.
  bool mustHalt(uint64_t more = 0);

  /// The constant of `width` bits whose bit i is `bit(i)`.
  template <typename BitFn> Bits constantBits(unsigned width, BitFn bit) {
    Bits out(width);
    for (unsigned i = 0; i < width; ++i)
      out[i] = bit(i) ? Lit::trueLit() : Lit::falseLit();
    return out;
  }
  /// `value` truncated to `width` bits (zero above 64).
  Bits constant(unsigned width, uint64_t value);
  /// `width` fresh inputs.
  Bits inputs(unsigned width);

  Bits bvNot(const Bits &a);
  Bits bvAnd(const Bits &a, const Bits &b);
  Bits bvOr(const Bits &a, const Bits &b);
  Bits bvXor(const Bits &a, const Bits &b);

  Bits add(const Bits &a, const Bits &b);
  Bits sub(const Bits &a, const Bits &b);
  Bits neg(const Bits &a);
  Bits mul(const Bits &a, const Bits &b);
  Bits udiv(const Bits &a, const Bits &b);
  Bits urem(const Bits &a, const Bits &b);
  Bits sdiv(const Bits &a, const Bits &b);
  Bits srem(const Bits &a, const Bits &b);
  Bits smod(const Bits &a, const Bits &b);

  /// Shifts of `a` by the unsigned amount `b`.
  Bits shl(const Bits &a, const Bits &b);
  Bits lshr(const Bits &a, const Bits &b);
  Bits ashr(const Bits &a, const Bits &b);

  Lit eq(const Bits &a, const Bits &b);
  Lit distinct(const Bits &a, const Bits &b) { return !eq(a, b); }
  Lit ult(const Bits &a, const Bits &b);
  Lit ule(const Bits &a, const Bits &b) { return !ult(b, a); }
  Lit ugt(const Bits &a, const Bits &b) { return ult(b, a); }
  Lit uge(const Bits &a, const Bits &b) { return !ult(a, b); }
  Lit slt(const Bits &a, const Bits &b);
  Lit sle(const Bits &a, const Bits &b) { return !slt(b, a); }
  Lit sgt(const Bits &a, const Bits &b) { return slt(b, a); }
  Lit sge(const Bits &a, const Bits &b) { return !slt(a, b); }

  /// `c ? t : e`.
  Bits ite(Lit c, const Bits &t, const Bits &e);
  /// `high` above `low` (SMT-LIB's `concat high low`).
  Bits concat(const Bits &high, const Bits &low);
  /// Bits `low` to `low + width - 1` of `a`.
  Bits extract(const Bits &a, unsigned low, unsigned width);
  /// `count` copies of `a` side by side.
  Bits repeat(const Bits &a, unsigned count);

private:
  /// `a + b + carry`; `carryOut` gets the carry out of the top bit.
  Bits addWithCarry(const Bits &a, const Bits &b, Lit carry, Lit *carryOut);
  /// Quotient and remainder of restoring division.
  void divide(const Bits &a, const Bits &b, Bits *quotient, Bits *remainder);
  /// `a`, or its negation when `negate`.
  Bits negateIf(Lit negate, const Bits &a);
  /// Shifts right (`left` false) or left by `b`, filling with `fill`.
  Bits shift(const Bits &a, const Bits &b, bool left, Lit fill);

  AIG &g;
  const Limits *limits = nullptr;
  uint64_t maxVars = kMaxVars;
  std::string haltReason;
};

} // namespace orvane::aig

#endif // ORVANE_AIG_WORD_H
