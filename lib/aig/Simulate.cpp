//===- Simulate.cpp - Random simulation as a bug finder -------------------===//
//
// Sixty-four runs at once, one per bit of a machine word, from the initial
// state (free latches at random) with random inputs at every step; a run
// whose constraints fail drops out, and the first run to reach a bad
// literal is the counterexample. Groups of runs draw their inputs with
// different biases (ones at a half, a quarter, three quarters, a
// sixteenth, fifteen sixteenths), since a deep failure often waits for an
// input to stay at one value for long. Runs restart from the initial state
// after a number of steps that doubles from one restart to the next, so
// that both shallow and deep failures are within reach.
//
// The inputs are not kept: each batch of runs has its own seed, and the
// failing run's inputs are drawn again from it.
//
//===----------------------------------------------------------------------===//

#include "aig/Engines.h"

#include <algorithm>

using namespace orvane::aig;

namespace {
/// xoshiro256**: fast, and good enough for inputs.
class Random {
public:
  explicit Random(uint64_t seed) {
    for (uint64_t &word : s) {
      seed += 0x9e3779b97f4a7c15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t next() {
    uint64_t result = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0], s[3] ^= s[1], s[1] ^= s[2], s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
  /// Each group of lanes with its own bias towards ones.
  uint64_t biased() {
    uint64_t a = next(), b = next(), c = next(), d = next();
    constexpr uint64_t half = 0xffffull, quarter = 0xffffull << 16,
                       threeQuarters = 0xffffull << 32,
                       sixteenth = 0xffull << 48, most = 0xffull << 56;
    return (a & half) | (a & b & quarter) | ((a | b) & threeQuarters) |
           (a & b & c & d & sixteenth) | ((a | b | c | d) & most);
  }

private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s[4];
};

class Batch {
public:
  Batch(const AIG &g, uint64_t seed) : g(g), random(seed), values(g.numVars()) {
    state.resize(g.numLatches());
    for (unsigned i = 0; i < g.numLatches(); ++i)
      state[i] = g.latches[i].init == Init::One    ? ~uint64_t(0)
                 : g.latches[i].init == Init::Zero ? 0
                                                   : random.next();
  }

  uint64_t word(Lit l) const {
    uint64_t v = values[l.var()];
    return l.negated() ? ~v : v;
  }

  /// One step of every run still alive: the runs that fail at it.
  uint64_t step(Lit bad) {
    for (unsigned i = 0; i < g.numLatches(); ++i)
      values[g.latches[i].var] = state[i];
    for (uint32_t v : g.inputVars)
      values[v] = random.biased();
    for (uint32_t v = 1; v < g.numVars(); ++v)
      if (g.kind(v) == VarKind::And)
        values[v] = word(g.fanin0(v)) & word(g.fanin1(v));
    for (Lit c : g.constraints)
      alive &= word(c);
    uint64_t failing = alive & word(bad);
    for (unsigned i = 0; i < g.numLatches(); ++i)
      state[i] = word(g.latches[i].next);
    return failing;
  }

  uint64_t alive = ~uint64_t(0);
  std::vector<uint64_t> state;

private:
  const AIG &g;
  Random random;
  std::vector<uint64_t> values;
};
} // namespace

EngineResult orvane::aig::runSimulation(const AIG &aig,
                                        const SimulationOptions &options) {
  Reduced reduced = coneOfInfluence(aig);
  AIG &g = reduced.aig;
  Lit bad = Lit::falseLit();
  for (Lit b : g.bads)
    bad = g.mkOr(bad, b);
  EngineResult result;
  if (bad == Lit::falseLit()) {
    result.reason = "no bad state";
    return result;
  }
  uint64_t seed = options.seed;
  unsigned depth = options.firstDepth;
  uint64_t steps = 0;
  while (steps < options.maxSteps) {
    Batch batch(g, seed);
    for (unsigned k = 0; k < depth && batch.alive && steps < options.maxSteps;
         ++k, ++steps) {
      // The clock is read every few steps: a step of a small graph takes
      // less time than reading it.
      if ((steps & 15) == 0 && options.limits.reached()) {
        result.reason = options.limits.reason();
        return result;
      }
      uint64_t failing = batch.step(bad);
      if (!failing)
        continue;
      // The failing run again, from the batch's seed, keeping its inputs.
      unsigned lane = __builtin_ctzll(failing);
      Batch again(g, seed);
      Counterexample &cex = result.counterexample;
      cex.initialLatches =
          initialState(aig, std::vector<bool>(aig.numLatches()));
      for (unsigned i = 0; i < g.numLatches(); ++i)
        cex.initialLatches[reduced.latchOrigin[i]] =
            (again.state[i] >> lane) & 1;
      for (unsigned j = 0; j <= k; ++j) {
        again.step(bad);
        std::vector<bool> inputs(aig.numInputs(), false);
        for (unsigned i = 0; i < g.numInputs(); ++i)
          inputs[reduced.inputOrigin[i]] = (again.word(g.input(i)) >> lane) & 1;
        cex.inputs.push_back(std::move(inputs));
      }
      result.verdict = Verdict::Unsafe;
      result.depth = k;
      return result;
    }
    ++seed;
    depth = std::min(depth * 2, options.maxDepth);
  }
  result.reason = "no failure in " + std::to_string(steps) + " steps";
  return result;
}
