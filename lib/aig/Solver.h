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

/// Stops a running solve once the limits are reached. The clock is read
/// only every few calls: CaDiCaL asks often.
class LimitTerminator : public CaDiCaL::Terminator {
public:
  explicit LimitTerminator(const Limits &limits) : limits(limits) {}
  bool terminate() override {
    if (limits.stopped())
      return true;
    if (!limits.deadline || ++calls % 16)
      return false;
    return std::chrono::steady_clock::now() >= *limits.deadline;
  }

private:
  const Limits &limits;
  unsigned calls = 0;
};

/// Keeps the solver from writing to the standard output, which is the
/// program's (it reports clauses found false at the root there).
inline void quiet(CaDiCaL::Solver &s) { s.set("quiet", 1); }

/// CaDiCaL's answers.
constexpr int kSat = 10, kUnsat = 20;

} // namespace orvane::aig::detail

#endif // ORVANE_LIB_AIG_SOLVER_H
