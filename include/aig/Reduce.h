//===- Reduce.h - Reductions of an AIG before the engines -------*- C++ -*-===//
//
// Latches that keep one value in every reachable state are found by
// ternary simulation: from the initial state (free latches unknown), with
// every input unknown, the states of successive steps are joined until
// nothing changes; a latch still known then has that value at every step
// of every run (the constraints can only remove runs). Replacing them by
// their values simplifies the graph, and a proof of the reduced graph is
// one of the original once the constant latches' unit clauses are added.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_REDUCE_H
#define ORVANE_AIG_REDUCE_H

#include "aig/Engines.h"

namespace orvane::aig {

/// Per latch, its value when it is constant. Empty when none is, or when
/// the simulation did not settle within `maxRounds` steps or the limits.
std::vector<std::optional<bool>> constantLatches(const AIG &aig,
                                                 const Limits &limits = {},
                                                 unsigned maxRounds = 256);

/// `aig` with the latches of `constants` replaced by their values; the
/// inputs are kept, in their order.
struct Substituted {
  AIG aig;
  /// `latchOrigin[i]`: the index in the original AIG of latch i.
  std::vector<unsigned> latchOrigin;
  /// Per original variable, its literal in `aig`.
  std::vector<Lit> map;
  Lit operator()(Lit l) const { return map[l.var()] ^ l.negated(); }
};
Substituted
substituteLatches(const AIG &aig,
                  const std::vector<std::optional<bool>> &constants);

} // namespace orvane::aig

#endif // ORVANE_AIG_REDUCE_H
