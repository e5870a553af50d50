//===- PDR.cpp - IC3/PDR on an AIG ----------------------------------------===//
//
// Frames F_0 = Init, F_1, ..., F_N over-approximate the states reachable in
// at most i steps; each is a set of clauses over the latches, kept by the
// highest frame they belong to ("delta" form: a clause in `frames[i]` is in
// F_1..F_i). A bad state in F_N is a proof obligation: its predecessors in
// F_{N-1} are found and blocked recursively, lowest frame first, until one
// of them is initial (a counterexample) or the bad state is blocked. A
// cube c is blocked at frame i when it is inductive relative to F_{i-1}:
// F_{i-1} & C & !c & T & c' is unsatisfiable. The clause !c is then
// generalized (literals dropped while it stays relatively inductive) and
// pushed to the highest frame where it holds. After each frame, clauses are
// propagated forward; when a frame has none left of its own, it equals the
// next one, which is then an inductive invariant.
//
// One incremental solver holds the transition relation once, with one
// activation literal per frame guarding that frame's clauses; a query of
// frame i assumes the activation literals of frames i..N. The temporary
// clause !c of a relative-induction query is CaDiCaL's constraint clause,
// which lasts for one solve only. A second solver, without frames, shrinks
// the states found (lifting): from a full state s and inputs x that reach a
// cube t, the unsatisfiable core of s & x & T & C & !t' keeps the latches
// that matter.
//
//===----------------------------------------------------------------------===//

#include "aig/Engines.h"

#include "Solver.h"

#include <algorithm>
#include <memory>
#include <queue>

using namespace orvane::aig;
using namespace orvane::aig::detail;

namespace {
/// Latch literals of the reduced AIG, sorted.
using Cube = std::vector<Lit>;

struct Obligation {
  Cube cube;
  unsigned level;
  /// The obligation this state leads to, or -1 for a bad state.
  int next;
  unsigned depth;
  /// The inputs that take the state into `next`'s cube (or make it bad),
  /// and the state found with them.
  std::vector<bool> inputs, state;
};

class PDR {
public:
  PDR(const AIG &original, const PDROptions &options)
      : original(original), reduced(coneOfInfluence(original)), g(reduced.aig),
        limits(options.limits), terminator(limits) {}

  EngineResult run();

private:
  enum class Answer { Sat, Unsat, Stopped };

  int satVar(uint32_t var) const { return int(var) + 1; }
  int sat(Lit lit) const {
    return lit.negated() ? -satVar(lit.var()) : satVar(lit.var());
  }
  int primed(Lit latchLit) const {
    int v = int(numVars) + 1 + int(g.indexOf(latchLit.var()));
    return latchLit.negated() ? -v : v;
  }
  int activation(unsigned level) {
    while (activations.size() <= level)
      activations.push_back(int(numVars + g.numLatches()) + 1 +
                            int(activations.size()));
    return activations[level];
  }

  void encode(CaDiCaL::Solver &s, bool constraints);
  Answer solve(CaDiCaL::Solver &s);
  /// F_level & C & T & cube', with !cube as the constraint clause when
  /// `withNegation`.
  Answer query(unsigned level, const Cube &cube, bool withNegation);
  /// The literals of `cube` in the last unsatisfiable query's core, with a
  /// literal put back if needed so that the cube excludes the initial
  /// states.
  Cube core(const Cube &cube);
  /// Shrinks a cube blocked relative to F_level.
  Answer generalize(unsigned level, Cube &cube);
  /// The model's state and inputs, from `s`.
  void readModel(CaDiCaL::Solver &s, std::vector<bool> &state,
                 std::vector<bool> &inputs);
  /// The latches of `state` that, with `inputs`, still force the
  /// constraints and `target` (a cube reached at the next step, or the bad
  /// literal when null).
  Cube lift(const std::vector<bool> &state, const std::vector<bool> &inputs,
            const Cube *target);
  bool intersectsInit(const Cube &cube) const;
  void addBlocked(const Cube &cube, unsigned level);
  /// Blocks obligation `root` and all it leads to: Unsat when it is
  /// blocked, Sat with `result` set to a counterexample.
  Answer block(unsigned root);
  Answer propagate(bool &proved);
  void counterexample(unsigned first);
  EngineResult stopped();

  const AIG &original;
  Reduced reduced;
  AIG &g;
  Limits limits;
  LimitTerminator terminator;
  EngineResult result;

  unsigned numVars = 0;
  Lit bad;
  CaDiCaL::Solver frameSolver, liftSolver;
  std::vector<int> activations;
  /// frames[i]: the cubes blocked at frame i and not beyond.
  std::vector<std::vector<Cube>> frames;
  unsigned top = 0;
  std::vector<Obligation> obligations;
  std::vector<double> activity;
  double bump = 1;
  // Scratch space reused by every query.
  std::vector<bool> modelState, modelInputs;
  std::vector<Lit> order;
};
} // namespace

void PDR::encode(CaDiCaL::Solver &s, bool constraints) {
  quiet(s);
  s.add(-satVar(0));
  s.add(0);
  for (uint32_t v = 1; v < numVars; ++v) {
    if (g.kind(v) != VarKind::And)
      continue;
    int o = satVar(v), a = sat(g.fanin0(v)), b = sat(g.fanin1(v));
    s.add(-o), s.add(a), s.add(0);
    s.add(-o), s.add(b), s.add(0);
    s.add(o), s.add(-a), s.add(-b), s.add(0);
  }
  for (unsigned i = 0; i < g.numLatches(); ++i) {
    int p = primed(g.latchLit(i)), n = sat(g.latches[i].next);
    s.add(-p), s.add(n), s.add(0);
    s.add(p), s.add(-n), s.add(0);
    s.freeze(p);
    s.freeze(satVar(g.latches[i].var));
  }
  for (uint32_t var : g.inputVars)
    s.freeze(satVar(var));
  s.freeze(sat(bad));
  for (Lit c : g.constraints) {
    if (constraints)
      s.add(sat(c)), s.add(0);
    else
      s.freeze(sat(c));
  }
  s.connect_terminator(&terminator);
}

PDR::Answer PDR::solve(CaDiCaL::Solver &s) {
  ++result.satCalls;
  int r = s.solve();
  return r == kSat     ? Answer::Sat
         : r == kUnsat ? Answer::Unsat
                       : Answer::Stopped;
}

PDR::Answer PDR::query(unsigned level, const Cube &cube, bool withNegation) {
  if (level == 0) {
    frameSolver.assume(activation(0));
  } else {
    for (unsigned j = level; j <= top; ++j)
      frameSolver.assume(activation(j));
  }
  for (Lit l : cube)
    frameSolver.assume(primed(l));
  if (withNegation) {
    for (Lit l : cube)
      frameSolver.constrain(-sat(l));
    frameSolver.constrain(0);
  }
  return solve(frameSolver);
}

bool PDR::intersectsInit(const Cube &cube) const {
  for (Lit l : cube) {
    Init init = g.latches[g.indexOf(l.var())].init;
    if (init != Init::Free && (init == Init::One) == l.negated())
      return false;
  }
  return true;
}

Cube PDR::core(const Cube &cube) {
  Cube out;
  for (Lit l : cube)
    if (frameSolver.failed(primed(l)))
      out.push_back(l);
  if (intersectsInit(out))
    for (Lit l : cube) {
      Init init = g.latches[g.indexOf(l.var())].init;
      if (init != Init::Free && (init == Init::One) == l.negated()) {
        out.insert(std::upper_bound(out.begin(), out.end(), l), l);
        break;
      }
    }
  return out;
}

PDR::Answer PDR::generalize(unsigned level, Cube &cube) {
  // Literals of latches that blocked cubes often are tried last: they are
  // the likeliest to be needed.
  order = cube;
  std::stable_sort(order.begin(), order.end(), [&](Lit a, Lit b) {
    return activity[g.indexOf(a.var())] < activity[g.indexOf(b.var())];
  });
  Cube candidate;
  for (Lit drop : order) {
    if (cube.size() <= 1)
      break;
    if (!std::binary_search(cube.begin(), cube.end(), drop))
      continue;
    candidate.clear();
    for (Lit l : cube)
      if (l != drop)
        candidate.push_back(l);
    if (intersectsInit(candidate))
      continue;
    Answer a = query(level, candidate, true);
    if (a == Answer::Stopped)
      return a;
    if (a == Answer::Unsat)
      cube = core(candidate);
  }
  return Answer::Unsat;
}

void PDR::readModel(CaDiCaL::Solver &s, std::vector<bool> &state,
                    std::vector<bool> &inputs) {
  state.resize(g.numLatches());
  inputs.resize(g.numInputs());
  for (unsigned i = 0; i < g.numLatches(); ++i)
    state[i] = s.val(satVar(g.latches[i].var)) > 0;
  for (unsigned i = 0; i < g.numInputs(); ++i)
    inputs[i] = s.val(satVar(g.inputVars[i])) > 0;
}

Cube PDR::lift(const std::vector<bool> &state, const std::vector<bool> &inputs,
               const Cube *target) {
  for (unsigned i = 0; i < g.numInputs(); ++i)
    liftSolver.assume(inputs[i] ? satVar(g.inputVars[i])
                                : -satVar(g.inputVars[i]));
  for (unsigned i = 0; i < g.numLatches(); ++i)
    liftSolver.assume(sat(g.latchLit(i) ^ !state[i]));
  if (target) {
    for (Lit l : *target)
      liftSolver.constrain(-primed(l));
  } else {
    liftSolver.constrain(-sat(bad));
  }
  for (Lit c : g.constraints)
    liftSolver.constrain(-sat(c));
  liftSolver.constrain(0);
  Cube out;
  if (solve(liftSolver) != Answer::Unsat) {
    // Only a stop gets here: the state and inputs force the target. The
    // whole state is a correct, if large, answer.
    for (unsigned i = 0; i < g.numLatches(); ++i)
      out.push_back(g.latchLit(i) ^ !state[i]);
    return out;
  }
  for (unsigned i = 0; i < g.numLatches(); ++i) {
    Lit l = g.latchLit(i) ^ !state[i];
    if (liftSolver.failed(sat(l)))
      out.push_back(l);
  }
  return out;
}

static bool subsumes(const Cube &small, const Cube &big) {
  return small.size() <= big.size() &&
         std::includes(big.begin(), big.end(), small.begin(), small.end());
}

void PDR::addBlocked(const Cube &cube, unsigned level) {
  for (unsigned i = 1; i <= level; ++i) {
    std::vector<Cube> &frame = frames[i];
    frame.erase(
        std::remove_if(frame.begin(), frame.end(),
                       [&](const Cube &c) { return subsumes(cube, c); }),
        frame.end());
  }
  frames[level].push_back(cube);
  frameSolver.add(-activation(level));
  for (Lit l : cube)
    frameSolver.add(-sat(l));
  frameSolver.add(0);
  for (Lit l : cube)
    activity[g.indexOf(l.var())] += bump;
  bump *= 1.001;
  if (bump > 1e100) {
    for (double &a : activity)
      a *= 1e-100;
    bump *= 1e-100;
  }
}

PDR::Answer PDR::block(unsigned root) {
  // Lowest frame first, and at a frame the obligation nearest to the bad
  // state first.
  using Entry = std::tuple<unsigned, unsigned, unsigned>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  auto push = [&](unsigned index) {
    queue.emplace(obligations[index].level, obligations[index].depth, index);
  };
  push(root);
  while (!queue.empty()) {
    if (limits.reached())
      return Answer::Stopped;
    unsigned index = std::get<2>(queue.top());
    queue.pop();
    unsigned level = obligations[index].level;
    Answer a = query(level - 1, obligations[index].cube, true);
    if (a == Answer::Stopped)
      return a;
    if (a == Answer::Sat) {
      readModel(frameSolver, modelState, modelInputs);
      Cube pred = lift(modelState, modelInputs, &obligations[index].cube);
      obligations.push_back({std::move(pred), level - 1, int(index),
                             obligations[index].depth + 1, modelInputs,
                             modelState});
      unsigned predIndex = obligations.size() - 1;
      if (intersectsInit(obligations[predIndex].cube)) {
        counterexample(predIndex);
        return Answer::Sat;
      }
      push(predIndex);
      push(index);
      continue;
    }
    Cube cube = core(obligations[index].cube);
    if (generalize(level - 1, cube) == Answer::Stopped)
      return Answer::Stopped;
    // The highest frame where the clause holds.
    unsigned at = level;
    while (at < top) {
      Answer up = query(at, cube, true);
      if (up == Answer::Stopped)
        return up;
      if (up == Answer::Sat)
        break;
      cube = core(cube);
      ++at;
    }
    addBlocked(cube, at);
    // The same state may be reached again later: blocking it further
    // ahead now saves finding it again.
    if (at < top) {
      obligations[index].level = at + 1;
      push(index);
    }
  }
  return Answer::Unsat;
}

PDR::Answer PDR::propagate(bool &proved) {
  proved = false;
  for (unsigned i = 1; i < top; ++i) {
    std::vector<Cube> cubes = std::move(frames[i]);
    frames[i].clear();
    for (Cube &cube : cubes) {
      Answer a = query(i, cube, false);
      if (a == Answer::Stopped) {
        frames[i].push_back(std::move(cube));
        return a;
      }
      if (a == Answer::Unsat)
        addBlocked(core(cube), i + 1);
      else
        frames[i].push_back(std::move(cube));
    }
    if (frames[i].empty()) {
      // F_i = F_{i+1}: F_{i+1} is inductive.
      for (unsigned j = i + 1; j <= top; ++j)
        for (const Cube &cube : frames[j]) {
          std::vector<LatchLiteral> clause;
          for (Lit l : cube)
            clause.push_back(
                {reduced.latchOrigin[g.indexOf(l.var())], l.negated()});
          result.invariant.push_back(std::move(clause));
        }
      proved = true;
      return Answer::Unsat;
    }
  }
  return Answer::Unsat;
}

void PDR::counterexample(unsigned first) {
  const Obligation &start = obligations[first];
  // A state of the first cube that is initial: the initial values, the
  // cube's values of free latches, the model's for the others.
  std::vector<bool> state = start.state;
  for (Lit l : start.cube)
    state[g.indexOf(l.var())] = !l.negated();
  for (unsigned i = 0; i < g.numLatches(); ++i)
    if (g.latches[i].init != Init::Free)
      state[i] = g.latches[i].init == Init::One;

  Counterexample &cex = result.counterexample;
  cex.initialLatches =
      initialState(original, std::vector<bool>(original.numLatches()));
  for (unsigned i = 0; i < g.numLatches(); ++i)
    cex.initialLatches[reduced.latchOrigin[i]] = state[i];
  for (int at = int(first); at >= 0; at = obligations[at].next) {
    std::vector<bool> inputs(original.numInputs(), false);
    for (unsigned i = 0; i < g.numInputs(); ++i)
      inputs[reduced.inputOrigin[i]] = obligations[at].inputs[i];
    cex.inputs.push_back(std::move(inputs));
  }
  result.verdict = Verdict::Unsafe;
}

EngineResult PDR::stopped() {
  result.verdict = Verdict::Unknown;
  result.reason = limits.stop && limits.stop->load()
                      ? "stopped"
                      : "the time limit was reached";
  result.depth = top;
  return result;
}

EngineResult PDR::run() {
  bad = Lit::falseLit();
  for (Lit b : g.bads)
    bad = g.mkOr(bad, b);
  if (bad == Lit::falseLit()) {
    result.verdict = Verdict::Safe;
    return result;
  }
  numVars = g.numVars();
  activity.assign(g.numLatches(), 0);
  encode(frameSolver, true);
  encode(liftSolver, false);
  for (unsigned i = 0; i < g.numLatches(); ++i)
    if (g.latches[i].init != Init::Free) {
      frameSolver.add(-activation(0));
      frameSolver.add(sat(g.latchLit(i) ^ (g.latches[i].init == Init::Zero)));
      frameSolver.add(0);
    }

  // A bad initial state.
  frameSolver.assume(activation(0));
  frameSolver.assume(sat(bad));
  Answer a = solve(frameSolver);
  if (a == Answer::Stopped)
    return stopped();
  if (a == Answer::Sat) {
    readModel(frameSolver, modelState, modelInputs);
    obligations.push_back({Cube(), 0, -1, 0, modelInputs, modelState});
    counterexample(0);
    return result;
  }

  top = 1;
  frames.resize(2);
  for (;;) {
    for (;;) {
      if (limits.reached())
        return stopped();
      frameSolver.assume(activation(top));
      frameSolver.assume(sat(bad));
      a = solve(frameSolver);
      if (a == Answer::Stopped)
        return stopped();
      if (a == Answer::Unsat)
        break;
      readModel(frameSolver, modelState, modelInputs);
      obligations.clear();
      obligations.push_back({lift(modelState, modelInputs, nullptr), top, -1, 0,
                             modelInputs, modelState});
      if (intersectsInit(obligations[0].cube)) {
        counterexample(0);
        return result;
      }
      a = block(0);
      if (a == Answer::Stopped)
        return stopped();
      if (a == Answer::Sat)
        return result;
    }
    ++top;
    frames.resize(top + 1);
    bool proved;
    if (propagate(proved) == Answer::Stopped)
      return stopped();
    if (proved) {
      result.verdict = Verdict::Safe;
      result.depth = top;
      return result;
    }
  }
}

EngineResult orvane::aig::runPDR(const AIG &aig, const PDROptions &options) {
  PDR pdr(aig, options);
  return pdr.run();
}

Limits Limits::after(double seconds, const std::atomic<bool> *stop) {
  Limits limits;
  limits.stop = stop;
  limits.deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(seconds));
  return limits;
}
