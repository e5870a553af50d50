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
// One incremental solver holds the transition relation, with one
// activation literal per frame guarding that frame's clauses; a query of
// frame i assumes the activation literals of frames i..N. The relation is
// loaded lazily: a query loads the next-state logic of the latches of its
// cube, so that a satisfiable query assigns the cones it reads and not the
// whole design. The temporary clause !c of a relative-induction query is
// CaDiCaL's constraint clause, which lasts for one solve only. A second
// solver, without frames, shrinks the states found (lifting): from a full
// state s and inputs x that reach a cube t, the unsatisfiable core of
// s & x & T & C & !t' keeps the latches that matter.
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
      : original(original),
        reduced(coneOfInfluence(original, options.latchOrder)), g(reduced.aig),
        limits(options.limits), terminator(limits),
        maxCTGs(options.counterexamplesToGeneralization) {}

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

  /// A solver and the part of the relation loaded into it.
  struct Encoded {
    CaDiCaL::Solver s;
    std::vector<char> loaded, nextLoaded;
  };
  /// Sets up `e` with the constraints and the bad literal's cone.
  void encode(Encoded &e, bool constraints);
  /// Loads the clauses of the AND nodes in the cone of `lit`.
  void load(Encoded &e, Lit lit);
  /// Loads the primed latch of `latchLit` and its next-state logic.
  void loadNext(Encoded &e, Lit latchLit);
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
  /// Whether `cube` is inductive relative to F_level (Unsat, with `cube`
  /// shrunk to the query's core), after blocking up to `maxCTGs` of the
  /// predecessors that keep it from being so.
  Answer down(unsigned level, Cube &cube);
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
  const unsigned maxCTGs;
  EngineResult result;

  unsigned numVars = 0;
  Lit bad;
  Encoded frame, lift_;
  std::vector<uint32_t> stack;
  std::vector<int> activations;
  /// frames[i]: the cubes blocked at frame i and not beyond.
  std::vector<std::vector<Cube>> frames;
  unsigned top = 0;
  std::vector<Obligation> obligations;
  std::vector<double> activity;
  double bump = 1;
  // Scratch space reused by every query.
  std::vector<bool> modelState, modelInputs, ctgState, ctgInputs;
  std::vector<Lit> order;
};
} // namespace

void PDR::encode(Encoded &e, bool constraints) {
  CaDiCaL::Solver &s = e.s;
  quiet(s);
  // Clauses arrive with every query: eliminated variables would have to be
  // brought back each time one is named again.
  s.set("elim", 0);
  s.reserve(int(numVars + g.numLatches()));
  e.loaded.assign(numVars, 0);
  e.nextLoaded.assign(g.numLatches(), 0);
  s.add(-satVar(0));
  s.add(0);
  load(e, bad);
  for (Lit c : g.constraints) {
    load(e, c);
    if (constraints)
      s.add(sat(c)), s.add(0);
  }
  s.connect_terminator(&terminator);
}

void PDR::load(Encoded &e, Lit lit) {
  stack.assign(1, lit.var());
  while (!stack.empty()) {
    uint32_t v = stack.back();
    stack.pop_back();
    if (e.loaded[v] || g.kind(v) != VarKind::And)
      continue;
    e.loaded[v] = 1;
    int o = satVar(v), a = sat(g.fanin0(v)), b = sat(g.fanin1(v));
    e.s.add(-o), e.s.add(a), e.s.add(0);
    e.s.add(-o), e.s.add(b), e.s.add(0);
    e.s.add(o), e.s.add(-a), e.s.add(-b), e.s.add(0);
    stack.push_back(g.fanin0(v).var());
    stack.push_back(g.fanin1(v).var());
  }
}

void PDR::loadNext(Encoded &e, Lit latchLit) {
  unsigned i = g.indexOf(latchLit.var());
  if (e.nextLoaded[i])
    return;
  e.nextLoaded[i] = 1;
  int p = primed(g.latchLit(i)), n = sat(g.latches[i].next);
  e.s.add(-p), e.s.add(n), e.s.add(0);
  e.s.add(p), e.s.add(-n), e.s.add(0);
  load(e, g.latches[i].next);
}

PDR::Answer PDR::solve(CaDiCaL::Solver &s) {
  ++result.satCalls;
  int r = s.solve();
  return r == kSat     ? Answer::Sat
         : r == kUnsat ? Answer::Unsat
                       : Answer::Stopped;
}

PDR::Answer PDR::query(unsigned level, const Cube &cube, bool withNegation) {
  // Clauses first: adding one may drop the assumptions made before it.
  for (Lit l : cube)
    loadNext(frame, l);
  if (level == 0) {
    frame.s.assume(activation(0));
  } else {
    for (unsigned j = level; j <= top; ++j)
      frame.s.assume(activation(j));
  }
  for (Lit l : cube)
    frame.s.assume(primed(l));
  if (withNegation) {
    for (Lit l : cube)
      frame.s.constrain(-sat(l));
    frame.s.constrain(0);
  }
  return solve(frame.s);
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
    if (frame.s.failed(primed(l)))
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
  // Ties keep the cube's order, which is sorted.
  std::sort(order.begin(), order.end(), [&](Lit a, Lit b) {
    double x = activity[g.indexOf(a.var())], y = activity[g.indexOf(b.var())];
    return x < y || (x == y && a < b);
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
    Answer a = down(level, candidate);
    if (a == Answer::Stopped)
      return a;
    if (a == Answer::Unsat)
      cube = std::move(candidate);
  }
  return Answer::Unsat;
}

PDR::Answer PDR::down(unsigned level, Cube &cube) {
  // A predecessor that keeps the cube from being inductive may itself be
  // blocked a frame lower (a counterexample to generalization, lifted to
  // the latches that lead into the cube): blocking it can make the cube
  // inductive after all.
  unsigned ctgs = 0;
  while (true) {
    if (intersectsInit(cube))
      return Answer::Sat;
    Answer a = query(level, cube, true);
    if (a != Answer::Sat) {
      if (a == Answer::Unsat)
        cube = core(cube);
      return a;
    }
    if (ctgs >= maxCTGs || level == 0)
      return Answer::Sat;
    readModel(frame.s, ctgState, ctgInputs);
    Cube ctg = lift(ctgState, ctgInputs, &cube);
    if (!intersectsInit(ctg)) {
      Answer b = query(level - 1, ctg, true);
      if (b == Answer::Stopped)
        return b;
      if (b == Answer::Unsat) {
        ++ctgs;
        Cube blocked = core(ctg);
        unsigned at = level;
        while (at < top) {
          Answer up = query(at, blocked, true);
          if (up == Answer::Stopped)
            return up;
          if (up == Answer::Sat)
            break;
          blocked = core(blocked);
          ++at;
        }
        addBlocked(blocked, at);
        continue;
      }
    }
    // Widening the cube to take the predecessor in (a join) was tried
    // and cost more queries than it saved on the competition's models.
    return Answer::Sat;
  }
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
  if (target)
    for (Lit l : *target)
      loadNext(lift_, l);
  for (unsigned i = 0; i < g.numInputs(); ++i)
    lift_.s.assume(inputs[i] ? satVar(g.inputVars[i])
                             : -satVar(g.inputVars[i]));
  for (unsigned i = 0; i < g.numLatches(); ++i)
    lift_.s.assume(sat(g.latchLit(i) ^ !state[i]));
  if (target) {
    for (Lit l : *target)
      lift_.s.constrain(-primed(l));
  } else {
    lift_.s.constrain(-sat(bad));
  }
  for (Lit c : g.constraints)
    lift_.s.constrain(-sat(c));
  lift_.s.constrain(0);
  Cube out;
  if (solve(lift_.s) != Answer::Unsat) {
    // Only a stop gets here: the state and inputs force the target. The
    // whole state is a correct, if large, answer.
    for (unsigned i = 0; i < g.numLatches(); ++i)
      out.push_back(g.latchLit(i) ^ !state[i]);
    return out;
  }
  for (unsigned i = 0; i < g.numLatches(); ++i) {
    Lit l = g.latchLit(i) ^ !state[i];
    if (lift_.s.failed(sat(l)))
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
  frame.s.add(-activation(level));
  for (Lit l : cube)
    frame.s.add(-sat(l));
  frame.s.add(0);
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
      readModel(frame.s, modelState, modelInputs);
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
  result.reason = limits.reason();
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
  encode(frame, true);
  encode(lift_, false);
  for (unsigned i = 0; i < g.numLatches(); ++i)
    if (g.latches[i].init != Init::Free) {
      frame.s.add(-activation(0));
      frame.s.add(sat(g.latchLit(i) ^ (g.latches[i].init == Init::Zero)));
      frame.s.add(0);
    }

  // A bad initial state.
  frame.s.assume(activation(0));
  frame.s.assume(sat(bad));
  Answer a = solve(frame.s);
  if (a == Answer::Stopped)
    return stopped();
  if (a == Answer::Sat) {
    readModel(frame.s, modelState, modelInputs);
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
      frame.s.assume(activation(top));
      frame.s.assume(sat(bad));
      a = solve(frame.s);
      if (a == Answer::Stopped)
        return stopped();
      if (a == Answer::Unsat)
        break;
      readModel(frame.s, modelState, modelInputs);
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
  auto pdr = std::make_shared<PDR>(aig, options);
  EngineResult result = pdr->run();
  if (options.dispose)
    options.dispose(std::move(pdr));
  return result;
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
