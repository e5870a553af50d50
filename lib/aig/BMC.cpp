//===- BMC.cpp - Bounded model checking on an AIG -------------------------===//
//
// One incremental solver; step k's copy of the circuit is added before its
// check, with the latches of step k+1 standing for the next-value literals
// of step k (no equations between steps). Constants fold as the copy is
// made, so the initial values simplify the first steps. Once step k is
// shown free of failures, "no bad literal at step k" is kept as a lemma for
// the later checks.
//
//===----------------------------------------------------------------------===//

#include "aig/Engines.h"

#include "Solver.h"

using namespace orvane::aig;
using namespace orvane::aig::detail;

namespace {
class Unroller {
public:
  explicit Unroller(CaDiCaL::Solver &s) : s(s) {
    s.add(kTrue);
    s.add(0);
  }

  static constexpr int kTrue = 1, kFalse = -1;

  int fresh() { return ++lastVar; }
  /// Makes every variable made so far known to the solver, also those that
  /// no clause mentions (a free latch that nothing reads).
  void declare() { s.reserve(lastVar); }
  int mkAnd(int a, int b) {
    if (a == kFalse || b == kFalse || a == -b)
      return kFalse;
    if (a == kTrue || a == b)
      return b;
    if (b == kTrue)
      return a;
    int o = fresh();
    s.add(-o), s.add(a), s.add(0);
    s.add(-o), s.add(b), s.add(0);
    s.add(o), s.add(-a), s.add(-b), s.add(0);
    return o;
  }

private:
  CaDiCaL::Solver &s;
  int lastVar = 1;
};
} // namespace

EngineResult orvane::aig::runBMC(const AIG &aig, const BMCOptions &options) {
  Reduced reduced = coneOfInfluence(aig);
  AIG &g = reduced.aig;
  Lit bad = Lit::falseLit();
  for (Lit b : g.bads)
    bad = g.mkOr(bad, b);

  EngineResult result;
  auto owned = std::make_shared<CaDiCaL::Solver>();
  CaDiCaL::Solver &solver = *owned;
  quiet(solver);
  LimitTerminator terminator(options.limits);
  solver.connect_terminator(&terminator);
  HandOff handOff{options.dispose, owned};
  Unroller u(solver);

  std::vector<int> current(g.numVars()), previous(g.numVars());
  auto lit = [&](const std::vector<int> &map, Lit l) {
    int v = map[l.var()];
    return l.negated() ? -v : v;
  };
  std::vector<int> initialLatches(g.numLatches());
  std::vector<std::vector<int>> inputs;
  for (unsigned k = 0; k < options.maxSteps; ++k) {
    if (options.limits.reached()) {
      result.reason = options.limits.reason();
      result.depth = k;
      return result;
    }
    current[0] = Unroller::kFalse;
    for (unsigned i = 0; i < g.numLatches(); ++i) {
      const Latch &latch = g.latches[i];
      int v;
      if (k > 0)
        v = lit(previous, latch.next);
      else if (latch.init == Init::Free)
        v = u.fresh();
      else
        v = latch.init == Init::One ? Unroller::kTrue : Unroller::kFalse;
      current[latch.var] = v;
      if (k == 0)
        initialLatches[i] = v;
    }
    inputs.emplace_back(g.numInputs());
    for (unsigned i = 0; i < g.numInputs(); ++i)
      current[g.inputVars[i]] = inputs.back()[i] = u.fresh();
    for (uint32_t v = 1; v < g.numVars(); ++v)
      if (g.kind(v) == VarKind::And)
        current[v] =
            u.mkAnd(lit(current, g.fanin0(v)), lit(current, g.fanin1(v)));
    for (Lit c : g.constraints) {
      int l = lit(current, c);
      if (l == Unroller::kFalse) {
        // No run meets the constraints up to this step, so none fails at
        // it or later.
        result.reason =
            "no run meets the constraints at step " + std::to_string(k);
        result.depth = options.maxSteps;
        return result;
      }
      if (l != Unroller::kTrue) {
        solver.add(l);
        solver.add(0);
      }
    }
    int b = lit(current, bad);
    if (b != Unroller::kFalse) {
      u.declare();
      solver.assume(b);
      ++result.satCalls;
      int answer = solver.solve();
      if (answer == kSat) {
        Counterexample &cex = result.counterexample;
        cex.initialLatches =
            initialState(aig, std::vector<bool>(aig.numLatches()));
        auto value = [&](int l) { return solver.val(l) > 0; };
        for (unsigned i = 0; i < g.numLatches(); ++i)
          cex.initialLatches[reduced.latchOrigin[i]] = value(initialLatches[i]);
        for (const std::vector<int> &step : inputs) {
          std::vector<bool> values(aig.numInputs(), false);
          for (unsigned i = 0; i < g.numInputs(); ++i)
            values[reduced.inputOrigin[i]] = value(step[i]);
          cex.inputs.push_back(std::move(values));
        }
        result.verdict = Verdict::Unsafe;
        result.depth = k;
        return result;
      }
      if (answer != kUnsat) {
        result.reason = options.limits.reason();
        result.depth = k;
        return result;
      }
      solver.add(-b);
      solver.add(0);
    }
    std::swap(current, previous);
  }
  result.reason =
      "no failure in " + std::to_string(options.maxSteps) + " steps";
  result.depth = options.maxSteps;
  return result;
}

const char *orvane::aig::satSolverVersion() {
  return CaDiCaL::Solver::version();
}
