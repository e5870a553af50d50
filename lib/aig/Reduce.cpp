//===- Reduce.cpp - Reductions of an AIG before the engines ---------------===//

#include "aig/Reduce.h"

using namespace orvane::aig;

namespace {
// Ternary values: bit 0 "may be 0", bit 1 "may be 1".
using Tern = uint8_t;
constexpr Tern kZero = 1, kOne = 2, kUnknown = 3;

// Swapping the two bits negates the set of possible values: kZero (1) becomes kOne (2) and back,
// while kUnknown (3) stays as it is.
Tern negate(Tern t) { return Tern(((t & 1) << 1) | (t >> 1)); }
Tern value(const std::vector<Tern> &values, Lit l) {
  Tern t = values[l.var()];
  return l.negated() ? negate(t) : t;
}
Tern conj(Tern a, Tern b) {
  // 0 when either may only be 0; 1 when both may only be 1.
  if (a == kZero || b == kZero)
    return kZero;
  if (a == kOne && b == kOne)
    return kOne;
  return kUnknown;
}
} // namespace

// Ternary simulation from the initial state, with inputs unknown, until no latch gains a possible
// value. A latch that still has a single value then holds it in every reachable state. The result
// has one entry per latch, or is empty when no latch is constant, the limits are reached or the
// rounds run out.
std::vector<std::optional<bool>>
orvane::aig::constantLatches(const AIG &aig, const Limits &limits,
                             unsigned maxRounds) {
  // Only latches and ANDs are rewritten in the rounds below, so inputs stay unknown throughout.
  std::vector<Tern> values(aig.numVars(), kUnknown);
  values[0] = kZero;
  std::vector<Tern> state(aig.numLatches());
  for (unsigned i = 0; i < aig.numLatches(); ++i)
    state[i] = aig.latches[i].init == Init::Zero  ? kZero
               : aig.latches[i].init == Init::One ? kOne
                                                  : kUnknown;
  bool settled = false;
  for (unsigned round = 0; round < maxRounds && !settled; ++round) {
    if (limits.reached())
      return {};
    for (unsigned i = 0; i < aig.numLatches(); ++i)
      values[aig.latches[i].var] = state[i];
    // One ascending pass is enough only because an AND's fanins have smaller numbers than the AND
    // itself.
    for (uint32_t v = 1; v < aig.numVars(); ++v)
      if (aig.kind(v) == VarKind::And)
        values[v] =
            conj(value(values, aig.fanin0(v)), value(values, aig.fanin1(v)));
    settled = true;
    for (unsigned i = 0; i < aig.numLatches(); ++i) {
      // The OR only ever adds values: a latch at 0 (1) whose next may only be 1 (2) becomes
      // unknown (3). Each latch can thus change at most once, which bounds the rounds needed.
      Tern joined = state[i] | value(values, aig.latches[i].next);
      if (joined != state[i])
        state[i] = joined, settled = false;
    }
  }
  // Before the fixpoint, a latch that looks constant may still change in a later round, so partial
  // results are dropped.
  if (!settled)
    return {};
  std::vector<std::optional<bool>> constants(aig.numLatches());
  bool any = false;
  for (unsigned i = 0; i < aig.numLatches(); ++i)
    if (state[i] != kUnknown)
      constants[i] = state[i] == kOne, any = true;
  if (!any)
    return {};
  return constants;
}

Substituted orvane::aig::substituteLatches(
    const AIG &aig, const std::vector<std::optional<bool>> &constants) {
  Substituted out;
  AIG &g = out.aig;
  out.map.assign(aig.numVars(), Lit::falseLit());
  for (uint32_t v = 1; v < aig.numVars(); ++v) {
    switch (aig.kind(v)) {
    case VarKind::Constant:
      break;
    case VarKind::Input:
      out.map[v] = g.addInput();
      break;
    case VarKind::Latch: {
      unsigned i = aig.indexOf(v);
      // An empty vector, as constantLatches returns when it has nothing to offer, keeps every
      // latch.
      if (i < constants.size() && constants[i]) {
        out.map[v] = *constants[i] ? Lit::trueLit() : Lit::falseLit();
      } else {
        out.map[v] = g.addLatch(aig.latches[i].init);
        out.latchOrigin.push_back(i);
      }
      break;
    }
    case VarKind::And:
      out.map[v] = g.mkAnd(out(aig.fanin0(v)), out(aig.fanin1(v)));
      break;
    }
  }
  // Next functions wait until all variables are mapped, since a latch's next may have a higher
  // number than the latch.
  for (unsigned i = 0; i < g.numLatches(); ++i)
    g.setNext(i, out(aig.latches[out.latchOrigin[i]].next));
  for (Lit c : aig.constraints)
    g.addConstraint(out(c));
  for (Lit b : aig.bads)
    g.addBad(out(b));
  return out;
}
