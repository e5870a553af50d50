//===- Certify.cpp - Checking an inductive invariant ----------------------===//
//
// Its own encoding of the whole AIG (no cone reduction) on a fresh solver,
// so that a fault in the engines' encodings or reductions shows here.
//
//===----------------------------------------------------------------------===//

#include "aig/Engines.h"

#include "Solver.h"

using namespace orvane::aig;
using namespace orvane::aig::detail;

bool orvane::aig::checkInvariant(const AIG &aig, const Invariant &inv,
                                 std::string *why) {
  auto fail = [&](std::string message) {
    if (why)
      *why = std::move(message);
    return false;
  };
  for (const std::vector<LatchLiteral> &clause : inv)
    for (const LatchLiteral &l : clause)
      if (l.latch >= aig.numLatches())
        return fail("a clause names latch " + std::to_string(l.latch) +
                    ", which does not exist");

  // Initiation: a clause holds in every initial state exactly when one of
  // its literals is an initial value.
  for (size_t i = 0; i < inv.size(); ++i) {
    bool holds = false;
    for (const LatchLiteral &l : inv[i]) {
      Init init = aig.latches[l.latch].init;
      holds |= init != Init::Free && (init == Init::One) == l.value;
    }
    if (!holds)
      return fail("clause " + std::to_string(i) +
                  " is false in an initial state");
  }

  CaDiCaL::Solver s;
  quiet(s);
  int numVars = aig.numVars();
  auto sat = [](Lit l) {
    int v = int(l.var()) + 1;
    return l.negated() ? -v : v;
  };
  auto current = [&](const LatchLiteral &l) {
    int v = int(aig.latches[l.latch].var) + 1;
    return l.value ? v : -v;
  };
  auto next = [&](const LatchLiteral &l) {
    int v = numVars + 1 + int(l.latch);
    return l.value ? v : -v;
  };
  s.add(-1);
  s.add(0);
  for (uint32_t v = 1; v < aig.numVars(); ++v) {
    if (aig.kind(v) != VarKind::And)
      continue;
    int o = int(v) + 1, a = sat(aig.fanin0(v)), b = sat(aig.fanin1(v));
    s.add(-o), s.add(a), s.add(0);
    s.add(-o), s.add(b), s.add(0);
    s.add(o), s.add(-a), s.add(-b), s.add(0);
  }
  for (unsigned i = 0; i < aig.numLatches(); ++i) {
    int p = numVars + 1 + int(i), n = sat(aig.latches[i].next);
    s.add(-p), s.add(n), s.add(0);
    s.add(p), s.add(-n), s.add(0);
  }
  for (Lit c : aig.constraints)
    s.add(sat(c)), s.add(0);
  for (const std::vector<LatchLiteral> &clause : inv) {
    for (const LatchLiteral &l : clause)
      s.add(current(l));
    s.add(0);
  }
  s.reserve(numVars + int(aig.numLatches()));

  // Safety, then consecution clause by clause.
  for (size_t i = 0; i < aig.bads.size(); ++i) {
    s.assume(sat(aig.bads[i]));
    if (s.solve() != kUnsat)
      return fail("bad literal " + std::to_string(i) +
                  " can be true in a state of the invariant");
  }
  for (size_t i = 0; i < inv.size(); ++i) {
    for (const LatchLiteral &l : inv[i])
      s.assume(-next(l));
    if (s.solve() != kUnsat)
      return fail("clause " + std::to_string(i) +
                  " does not hold after a step from the invariant");
  }
  return true;
}
