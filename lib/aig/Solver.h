//===- Solver.h - What the engines share about CaDiCaL ----------*- C++ -*-===//
//
// Internal to the AIG engines.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_AIG_SOLVER_H
#define ORVANE_LIB_AIG_SOLVER_H

#include "aig/Engines.h"

#include <cadical.hpp>

namespace orvane::aig::detail {

/// Stops a running solve once the limits are reached. CaDiCaL asks only
/// every few conflicts, and less often in its simplification rounds, so the
/// clock is read at every call (its coarse reading, a few nanoseconds).
class LimitTerminator : public CaDiCaL::Terminator {
public:
  explicit LimitTerminator(const Limits &limits) : limits(limits) {}
  bool terminate() override { return limits.reached(); }

private:
  const Limits &limits;
};

/// Hands a solver to its disposer when the engine returns, disconnected
/// from the engine's terminator, which goes first.
struct HandOff {
  const Disposer &dispose;
  std::shared_ptr<CaDiCaL::Solver> solver;
  ~HandOff() {
    solver->disconnect_terminator();
    if (dispose)
      dispose(std::move(solver));
  }
};

/// Keeps the solver from writing to the standard output, which is the
/// program's (it reports clauses found false at the root there), and has it
/// ask the terminator at every check rather than every tenth: its
/// simplification rounds check seldom, and a stop must not wait for them.
inline void quiet(CaDiCaL::Solver &s) {
  s.set("quiet", 1);
  s.set("terminateint", 0);
}

/// CaDiCaL's answers.
constexpr int kSat = 10, kUnsat = 20;

} // namespace orvane::aig::detail

#endif // ORVANE_LIB_AIG_SOLVER_H
