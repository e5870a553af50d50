//===- AIGEngineTest.cpp - PDR, BMC and the invariant check ---------------===//
//
// Random small sequential AIGs whose reachable states are enumerated here,
// with an evaluator of our own: every Safe must be truly safe with an
// invariant that checks, every Unsafe truly unsafe with a counterexample
// that replays, and BMC's counterexample must be a shortest one.
//
//===----------------------------------------------------------------------===//
#include "aig/AIG.h"
#include "aig/AIGER.h"
#include "aig/Engines.h"
#include "aig/Reduce.h"
#include "aig/Schedule.h"

#include "gtest/gtest.h"

#include <map>
#include <random>
#include <set>
#include <thread>

using namespace orvane::aig;

namespace {

/// The value of `lit` with the given inputs and latches, by recursion over
/// the graph (independent of the library's simulator).
bool evalLit(const AIG &aig, Lit lit, const std::vector<bool> &inputs,
             const std::vector<bool> &latches, std::map<uint32_t, bool> &memo) {
  // The memo is keyed by variable, without the sign, so a literal and its negation share one
  // entry.
  uint32_t v = lit.var();
  bool value = false;
  // An entry holds for one assignment of inputs and latches, so callers start a new map whenever
  // either changes. Within one assignment the map is shared between literals, which keeps a node
  // with many readers from being evaluated again for each path to it.
  auto known = memo.find(v);
  if (known != memo.end()) {
    value = known->second;
  } else {
    switch (aig.kind(v)) {
    case VarKind::Constant:
      // The constant variable is false; the true literal is its negation and comes out right
      // through the sign handling at the end.
      value = false;
      break;
    case VarKind::Input:
      value = inputs[aig.indexOf(v)];
      break;
    case VarKind::Latch:
      value = latches[aig.indexOf(v)];
      break;
    case VarKind::And:
      // When the first fanin is false the second is not visited and gets no memo entry, so a
      // missing entry does not mean that the node is outside the cone.
      value = evalLit(aig, aig.fanin0(v), inputs, latches, memo) &&
              evalLit(aig, aig.fanin1(v), inputs, latches, memo);
      break;
    }
    memo[v] = value;
  }
  // Inequality of two booleans acts as exclusive or: the value is flipped exactly when the literal
  // is negated.
  return value != lit.negated();
}

// Lowest bit first: bitsOf(6, 4) is {0, 1, 1, 0}. With n = 0 the result is an empty vector, which
// serves graphs without inputs.
std::vector<bool> bitsOf(uint64_t value, unsigned n) {
  std::vector<bool> bits(n);
  for (unsigned i = 0; i < n; ++i)
    bits[i] = value >> i & 1;
  return bits;
}

/// Exhaustive answers: the states reachable through steps that meet the
/// constraints, and the first step at which a bad literal can be true.
struct Truth {
  // Complete when no bad literal can be true. Otherwise the search stops early and this holds the
  // states of the layers up to the failing one.
  std::set<std::vector<bool>> reachable;
  // Steps count from 0 and -1 means that no failure exists. A shortest counterexample therefore
  // has firstFailure + 1 steps.
  int firstFailure = -1;
};

// A breadth-first search that tries every input value in every state it visits. The cost grows as
// two to the number of latches plus inputs, which is fine for the at most 7 latches and 2 inputs
// of randomAIG.
Truth explore(const AIG &aig) {
  Truth truth;
  unsigned nl = aig.numLatches(), ni = aig.numInputs();
  std::set<std::vector<bool>> layer;
  for (uint64_t s = 0; s < (uint64_t(1) << nl); ++s) {
    std::vector<bool> state = bitsOf(s, nl);
    // A state counts as initial when initialState gives it back unchanged. Trying all the states
    // this way needs no special handling of latches without a fixed initial value.
    if (initialState(aig, state) == state)
      layer.insert(state);
  }
  // One pass handles the states of one step. The loop ends when a pass finds no successor outside
  // the states already visited.
  for (int step = 0; !layer.empty(); ++step) {
    std::set<std::vector<bool>> next;
    for (const std::vector<bool> &state : layer) {
      // States are marked when they are visited, not when they are found. A state of the current
      // layer that is still waiting can thus enter the next layer too; the second visit costs time
      // but cannot change the answer, as a failure ends the search at the earlier layer.
      truth.reachable.insert(state);
      for (uint64_t x = 0; x < (uint64_t(1) << ni); ++x) {
        std::vector<bool> inputs = bitsOf(x, ni);
        // One memo for this pair of state and inputs, shared by the constraints, the bad literals
        // and the next-state functions.
        std::map<uint32_t, bool> memo;
        bool ok = true;
        for (Lit c : aig.constraints)
          ok &= evalLit(aig, c, inputs, state, memo);
        // An input that breaks a constraint neither exposes a failure nor leads to a successor, so
        // this test has to come before both.
        if (!ok)
          continue;
        for (Lit b : aig.bads)
          if (evalLit(aig, b, inputs, state, memo) && truth.firstFailure < 0)
            truth.firstFailure = step;
        std::vector<bool> succ(nl);
        for (unsigned i = 0; i < nl; ++i)
          succ[i] = evalLit(aig, aig.latches[i].next, inputs, state, memo);
        if (!truth.reachable.count(succ))
          next.insert(succ);
      }
    }
    // Tested after the whole layer, so the first step recorded is the smallest possible.
    if (truth.firstFailure >= 0)
      return truth;
    layer = std::move(next);
  }
  return truth;
}

/// Replays `cex` with the test's own evaluator.
bool replaysHere(const AIG &aig, const Counterexample &cex) {
  // A trace needs at least one input vector, since a bad literal may depend on the inputs of the
  // step in which it is true. It must also begin in an initial state.
  if (cex.inputs.empty() ||
      initialState(aig, cex.initialLatches) != cex.initialLatches)
    return false;
  std::vector<bool> state = cex.initialLatches;
  for (size_t k = 0; k < cex.inputs.size(); ++k) {
    std::map<uint32_t, bool> memo;
    for (Lit c : aig.constraints)
      if (!evalLit(aig, c, cex.inputs[k], state, memo))
        return false;
    // The bad literals are looked at in the last step alone, after its constraints have been
    // checked. A trace that passes through a failure but does not end in one is refused.
    if (k + 1 == cex.inputs.size()) {
      for (Lit b : aig.bads)
        if (evalLit(aig, b, cex.inputs[k], state, memo))
          return true;
      return false;
    }
    // The successor is built in a separate vector because every next-state function must read the
    // old values of the latches.
    std::vector<bool> succ(state.size());
    for (unsigned i = 0; i < state.size(); ++i)
      succ[i] = evalLit(aig, aig.latches[i].next, cex.inputs[k], state, memo);
    state = succ;
  }
  return false;
}

// Makes a graph of 0 to 2 inputs, 1 to 7 latches and 4 to 39 requested AND gates, small enough for
// explore to enumerate.
AIG randomAIG(std::mt19937 &rng) {
  // Uniform over 0 to n - 1, so n must be at least 1. How the distribution uses the generator is
  // up to the standard library, so one seed can give other circuits on another platform.
  auto pick = [&](unsigned n) {
    return std::uniform_int_distribution<unsigned>(0, n - 1)(rng);
  };
  AIG aig;
  unsigned ni = pick(3), nl = 1 + pick(7), na = 4 + pick(36);
  std::vector<Lit> pool;
  for (unsigned i = 0; i < ni; ++i)
    pool.push_back(aig.addInput());
  for (unsigned i = 0; i < nl; ++i)
    pool.push_back(aig.addLatch(Init(pick(3))));
  // Draws from the literals made so far and negates half of them. Since an AND gate can read
  // nothing newer than itself, the combinational logic has no cycle.
  auto any = [&] { return pool[pick(pool.size())] ^ bool(pick(2)); };
  // The number of gates is an upper bound: mkAnd may return a constant or an existing literal,
  // which then enters the pool again.
  for (unsigned i = 0; i < na; ++i)
    pool.push_back(aig.mkAnd(any(), any()));
  // Chosen after the gates exist, so a latch can depend on any of them, on other latches and on
  // itself.
  for (unsigned i = 0; i < nl; ++i)
    aig.setNext(i, any());
  if (pick(3) == 0)
    aig.addConstraint(any());
  // Picks among the last four literals made, as na is at least 4. These had the widest choice of
  // earlier literals to build on.
  aig.addBad(pool[pool.size() - 1 - pick(std::min<unsigned>(na, 4))] ^
             bool(pick(2)));
  if (pick(4) == 0)
    aig.addBad(any());
  return aig;
}

/// `inv` with a clause that excludes `state`.
Invariant excluding(Invariant inv, const std::vector<bool> &state) {
  // The clause is the negation of the state: for {1, 0} it says that latch 0 is false or latch 1
  // is true. Exactly one state violates it. The invariant was passed by value, so the caller's own
  // stays as it was.
  std::vector<LatchLiteral> clause;
  for (unsigned i = 0; i < state.size(); ++i)
    clause.push_back({i, !state[i]});
  inv.push_back(clause);
  return inv;
}

TEST(AIGEngineTest, RandomCircuitsAgreeWithExhaustiveSearch) {
  std::mt19937 rng(20240611);
  unsigned safe = 0, unsafe = 0, simulated = 0, reduced = 0;
  for (unsigned round = 0; round < 2000; ++round) {
    AIG aig = randomAIG(rng);
    Truth truth = explore(aig);
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" +
                 writeAiger(aig, false));

    // Every other round with the latches reversed: the invariants and
    // traces are still the original latches'; every third round blocking
    // counterexamples to generalization.
    PDROptions options;
    options.latchOrder = round % 2 ? LatchOrder::Reversed : LatchOrder::Kept;
    options.counterexamplesToGeneralization = round % 3 ? 0 : 3;
    EngineResult pdr = runPDR(aig, options);
    ASSERT_NE(pdr.verdict, Verdict::Unknown);
    if (truth.firstFailure < 0) {
      ++safe;
      ASSERT_EQ(pdr.verdict, Verdict::Safe);
      std::string why;
      EXPECT_TRUE(checkInvariant(aig, pdr.invariant, &why)) << why;
      // Every reachable state satisfies every inductive invariant.
      std::vector<bool> state = *std::next(
          truth.reachable.begin(), std::uniform_int_distribution<size_t>(
                                       0, truth.reachable.size() - 1)(rng));
      EXPECT_FALSE(checkInvariant(aig, excluding(pdr.invariant, state)));
    } else {
      ++unsafe;
      ASSERT_EQ(pdr.verdict, Verdict::Unsafe);
      EXPECT_TRUE(replaysHere(aig, pdr.counterexample));
      EXPECT_TRUE(replays(aig, pdr.counterexample));
      EXPECT_GE(pdr.counterexample.length(), unsigned(truth.firstFailure + 1));
      // No invariant can prove it: not even the exact reachable set.
      EXPECT_FALSE(checkInvariant(aig, {}));
    }

    BMCOptions bmc;
    bmc.maxSteps = (1u << aig.numLatches()) + 1;
    EngineResult b = runBMC(aig, bmc);
    if (truth.firstFailure < 0) {
      EXPECT_EQ(b.verdict, Verdict::Unknown);
      EXPECT_EQ(b.depth, bmc.maxSteps);
    } else {
      ASSERT_EQ(b.verdict, Verdict::Unsafe);
      EXPECT_TRUE(replaysHere(aig, b.counterexample));
      EXPECT_EQ(b.counterexample.length(), unsigned(truth.firstFailure + 1));
    }

    // The latches that ternary simulation calls constant are, in every
    // reachable state; PDR on the graph without them proves what PDR on the
    // whole graph does, with an invariant of the whole graph once their
    // values are added.
    std::vector<std::optional<bool>> constants = constantLatches(aig);
    for (const std::vector<bool> &state : truth.reachable)
      for (unsigned i = 0; i < constants.size(); ++i) {
        if (constants[i]) {
          EXPECT_EQ(state[i], *constants[i]) << "latch " << i;
        }
      }
    if (!constants.empty()) {
      ++reduced;
      Substituted smaller = substituteLatches(aig, constants);
      EngineResult r = runPDR(smaller.aig);
      ASSERT_EQ(r.verdict, pdr.verdict);
      if (r.verdict == Verdict::Safe) {
        Invariant lifted;
        for (const std::vector<LatchLiteral> &clause : r.invariant) {
          lifted.emplace_back();
          for (LatchLiteral l : clause)
            lifted.back().push_back({smaller.latchOrigin[l.latch], l.value});
        }
        for (unsigned i = 0; i < constants.size(); ++i)
          if (constants[i])
            lifted.push_back({{i, *constants[i]}});
        std::string why;
        EXPECT_TRUE(checkInvariant(aig, lifted, &why)) << why;
      } else {
        // The inputs are the same; the constant latches start at their
        // initial values, which are the constants.
        Counterexample cex = r.counterexample;
        cex.initialLatches =
            initialState(aig, std::vector<bool>(aig.numLatches()));
        for (unsigned i = 0; i < smaller.latchOrigin.size(); ++i)
          cex.initialLatches[smaller.latchOrigin[i]] =
              r.counterexample.initialLatches[i];
        EXPECT_TRUE(replaysHere(aig, cex));
      }
    }

    // Random simulation never claims a failure that is not there.
    SimulationOptions sim;
    sim.seed = round;
    sim.firstDepth = 4;
    sim.maxSteps = 4096;
    EngineResult s = runSimulation(aig, sim);
    if (truth.firstFailure < 0) {
      EXPECT_EQ(s.verdict, Verdict::Unknown);
    } else if (s.verdict == Verdict::Unsafe) {
      ++simulated;
      EXPECT_TRUE(replaysHere(aig, s.counterexample));
      EXPECT_GE(s.counterexample.length(), unsigned(truth.firstFailure + 1));
    }
  }
  // The generator gives both kinds often enough to matter, and simulation
  // finds most failures of circuits this small.
  EXPECT_GT(safe, 300u);
  EXPECT_GT(unsafe, 300u);
  EXPECT_GT(simulated, unsafe * 9 / 10);
  EXPECT_GT(reduced, 100u);
}

/// A 4-bit counter from 0 that wraps at 10 (a + 1 or a reset to 0); bad
/// when it reaches `target`.
AIG counter(unsigned target, bool withConstraint) {
  AIG aig;
  Lit reset = aig.addInput();
  std::vector<Lit> bits;
  for (unsigned i = 0; i < 4; ++i)
    bits.push_back(aig.addLatch(Init::Zero));
  // ANDs the four bits, inverting those that are 0 in the value. For 9 (1001) it takes bits 0 and
  // 3 as they are and bits 1 and 2 negated.
  auto equals = [&](unsigned value) {
    Lit acc = Lit::trueLit();
    for (unsigned i = 0; i < 4; ++i)
      acc = aig.mkAnd(acc, bits[i] ^ !(value >> i & 1));
    return acc;
  };
  // After 9, or on a reset, the next value is 0, so the counter takes the values 0 to 9 and no
  // others.
  Lit wrap = aig.mkOr(reset, equals(9));
  // The carry starts as true, which is the 1 being added.
  Lit carry = Lit::trueLit();
  for (unsigned i = 0; i < 4; ++i) {
    // From 3 (0011) bits 0 and 1 flip to 0 and pass the carry on, and bit 2 becomes 1, giving 4.
    // When wrap holds, all four bits are cleared.
    aig.setNext(i, aig.mkAnd(!wrap, aig.mkXor(bits[i], carry)));
    // Updated after use: bit i needs the carry out of the bits below it, without its own.
    carry = aig.mkAnd(carry, bits[i]);
  }
  // Rules out resets, so the counter can do nothing but run through 0 to 9 in a circle. The
  // expected verdicts and lengths are the same with and without it.
  if (withConstraint)
    aig.addConstraint(!reset);
  aig.addBad(equals(target));
  return aig;
}

TEST(AIGEngineTest, CounterReachesItsValuesAndNoOthers) {
  for (bool constrained : {false, true})
    for (unsigned target = 0; target < 16; ++target) {
      AIG aig = counter(target, constrained);
      EngineResult pdr = runPDR(aig);
      if (target >= 10) {
        ASSERT_EQ(pdr.verdict, Verdict::Safe) << target;
        EXPECT_TRUE(checkInvariant(aig, pdr.invariant));
      } else {
        ASSERT_EQ(pdr.verdict, Verdict::Unsafe) << target;
        EXPECT_TRUE(replays(aig, pdr.counterexample));
        EngineResult bmc = runBMC(aig);
        ASSERT_EQ(bmc.verdict, Verdict::Unsafe);
        // The counter starts at 0 and gains at most 1 per step. Target 3 thus needs three
        // increments and then the step in which the bad literal is seen, four steps in all.
        EXPECT_EQ(bmc.counterexample.length(), target + 1);
      }
    }
}

TEST(AIGEngineTest, StopFlagsEndTheEnginesWithUnknown) {
  AIG aig = counter(12, false);
  std::atomic<bool> set{true};
  for (bool memory : {false, true}) {
    Limits limits;
    (memory ? limits.memoryFull : limits.stop) = &set;
    const char *reason = memory ? "out of memory" : "stopped";
    PDROptions pdr;
    pdr.limits = limits;
    EngineResult r = runPDR(aig, pdr);
    EXPECT_EQ(r.verdict, Verdict::Unknown);
    EXPECT_EQ(r.reason, reason);
    BMCOptions bmc;
    bmc.limits = limits;
    r = runBMC(aig, bmc);
    EXPECT_EQ(r.verdict, Verdict::Unknown);
    EXPECT_EQ(r.reason, reason);
    SimulationOptions sim;
    sim.limits = limits;
    r = runSimulation(aig, sim);
    EXPECT_EQ(r.verdict, Verdict::Unknown);
    EXPECT_EQ(r.reason, reason);
  }
}

TEST(AIGEngineTest, InvariantCheckNamesTheFailingCondition) {
  AIG aig = counter(12, false);
  struct Case {
    Invariant inv;
    const char *why;
  };
  // Latch 3 is the top bit. "Never 12 to 15" is not inductive: it admits
  // 11, which steps to 12.
  std::vector<Case> cases = {
      {{{{3, true}}}, "false in an initial state"},
      {{}, "bad literal 0"},
      {{{{2, false}, {3, false}}}, "does not hold after a step"},
      {{{{7, false}}}, "does not exist"},
  };
  // In order: the top bit is 0 at the start, so demanding it set fails there; no clauses at all
  // admit the bad value 12; the third is explained above; and a counter of four latches has no
  // latch 7.
  for (const Case &c : cases) {
    std::string why;
    EXPECT_FALSE(checkInvariant(aig, c.inv, &why));
    // Looks for a part of the message, which may carry more detail around it.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(AIGEngineTest, ConeOfInfluenceKeepsWhatReachesTheProperty) {
  AIG aig;
  Lit a = aig.addInput(), unused = aig.addInput();
  Lit l0 = aig.addLatch(Init::Zero), l1 = aig.addLatch(Init::One),
      l2 = aig.addLatch(Init::Free);
  // The property reads latch 0, which reads input 0 and latch 1, which reads itself. Nothing on
  // that path reads latch 2 or the second input, so both must disappear.
  aig.setNext(0, aig.mkAnd(a, l1));
  aig.setNext(1, l1);
  aig.setNext(2, aig.mkAnd(unused, l2));
  aig.addBad(l0);
  Reduced r = coneOfInfluence(aig);
  // Entry i gives the original index of latch i of the reduced graph, which is what lets results
  // be stated about the original latches.
  EXPECT_EQ(r.latchOrigin, (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(r.inputOrigin, (std::vector<unsigned>{0}));
  EXPECT_EQ(r.aig.numAnds(), 1u);
  EXPECT_EQ(r.aig.latches[1].init, Init::One);
  Reduced reversed = coneOfInfluence(aig, LatchOrder::Reversed);
  // Latch 1 now comes first. Initial values and next-state functions have to move with their
  // latches, which the checks below confirm.
  EXPECT_EQ(reversed.latchOrigin, (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(reversed.aig.latches[0].init, Init::One);
  // Asking for the same AND again returns the existing node, so comparing literals is enough to
  // compare the functions.
  EXPECT_EQ(reversed.aig.latches[1].next,
            reversed.aig.mkAnd(Lit::make(reversed.aig.inputVars[0]),
                               reversed.aig.latchLit(0)));
}

TEST(AIGEngineTest, AigerRoundTripKeepsBehaviour) {
  std::mt19937 rng(7);
  for (unsigned round = 0; round < 100; ++round) {
    AIG aig = randomAIG(rng);
    for (bool binary : {false, true}) {
      std::string error;
      std::optional<AIG> back = readAiger(writeAiger(aig, binary), error);
      // Stops the test before the missing graph is dereferenced.
      ASSERT_TRUE(back) << error;
      ASSERT_EQ(back->numInputs(), aig.numInputs());
      ASSERT_EQ(back->numLatches(), aig.numLatches());
      ASSERT_EQ(back->bads.size(), aig.bads.size());
      ASSERT_EQ(back->constraints.size(), aig.constraints.size());
      for (unsigned i = 0; i < aig.numLatches(); ++i)
        EXPECT_EQ(back->latches[i].init, aig.latches[i].init);
      // The same values everywhere, on random stimuli.
      for (unsigned trial = 0; trial < 16; ++trial) {
        // Arbitrary states, reachable or not: the two graphs have to agree as functions and not
        // just along real runs.
        std::vector<bool> in = bitsOf(rng(), aig.numInputs()),
                          st = bitsOf(rng(), aig.numLatches());
        // One memo per graph, because reading a file back may number the variables differently.
        std::map<uint32_t, bool> m1, m2;
        for (unsigned i = 0; i < aig.numLatches(); ++i)
          EXPECT_EQ(evalLit(aig, aig.latches[i].next, in, st, m1),
                    evalLit(*back, back->latches[i].next, in, st, m2));
        for (size_t i = 0; i < aig.bads.size(); ++i)
          EXPECT_EQ(evalLit(aig, aig.bads[i], in, st, m1),
                    evalLit(*back, back->bads[i], in, st, m2));
        for (size_t i = 0; i < aig.constraints.size(); ++i)
          EXPECT_EQ(evalLit(aig, aig.constraints[i], in, st, m1),
                    evalLit(*back, back->constraints[i], in, st, m2));
      }
    }
  }
}

TEST(AIGEngineTest, AigerReaderReadsTheFormatsVariants) {
  // An ASCII file with AND nodes out of order, a free latch and no bad
  // section (the output is the property), and the same as AIGER 1.9.
  struct Case {
    std::string text;
    unsigned inputs, latches, bads, constraints;
  };
  std::vector<Case> cases = {
      {"aag 4 1 1 1 2\n2\n4 8 4\n6\n6 8 2\n8 2 5\n", 1, 1, 1, 0},
      {"aag 3 1 1 0 1 1 1\n2\n4 6 1\n6\n3\n6 2 4\nc\ncomment\n", 1, 1, 1, 1},
      {"aig 3 1 1 0 1 1\n6\n6\n\x02\x02", 1, 1, 1, 0},
      {"aag 0 0 0 1 0\n1\n", 0, 0, 1, 0},
  };
  for (const Case &c : cases) {
    std::string error;
    std::optional<AIG> aig = readAiger(c.text, error);
    ASSERT_TRUE(aig) << error << " in\n" << c.text;
    EXPECT_EQ(aig->numInputs(), c.inputs);
    EXPECT_EQ(aig->numLatches(), c.latches);
    // Where a file has no bad section, its outputs are counted as the bad literals.
    EXPECT_EQ(aig->bads.size(), c.bads);
    EXPECT_EQ(aig->constraints.size(), c.constraints);
  }
  std::string error;
  std::optional<AIG> free = readAiger(cases[0].text, error);
  EXPECT_EQ(free->latches[0].init, Init::Free);
  // Constant-one output: bad at step 0.
  std::optional<AIG> always = readAiger(cases[3].text, error);
  // The graph has neither inputs nor latches, so this also runs PDR with nothing to enumerate; the
  // failure still counts as one step.
  EngineResult r = runPDR(*always);
  ASSERT_EQ(r.verdict, Verdict::Unsafe);
  EXPECT_EQ(r.counterexample.length(), 1u);
}

TEST(AIGEngineTest, AigerReaderRefusesMalformedFiles) {
  struct Case {
    // The text is a std::string because one of the files holds zero bytes. It is built with its
    // explicit length of 18, since a plain literal would end at the first zero.
    std::string text, error;
  };
  // Each file breaks one rule. Examples are two inputs when M is 1, an odd literal where an input
  // is defined, a gate 4 that reads itself, an initial value 5 for latch 4 where 0, 1 or 4 is
  // allowed, and a binary header with M = 3 for one input and one gate.
  std::vector<Case> cases = {
      {"", "not an AIGER file"},
      {"aag 1 1\n", "malformed header"},
      {"aag 1 2 0 0 0\n2\n4\n", "more variables than M"},
      {"aag 99999999 0 0 1000000 0\n", "more lines than the file has"},
      {"aag 2 1 0 1 0\n2\n4\n", "used but not defined"},
      {"aag 2 1 0 1 1\n2\n4\n4 4 2\n", "cycle"},
      {"aag 1 1 0 0 0\n3\n", "not a fresh variable"},
      {"aag 2 1 0 1 1\n2\n4\n2 2 2\n", "not a fresh variable"},
      {"aag 2 1 1 0 0\n2\n4 2 5\n", "initial value"},
      {"aag 1 1 0 0 0 0 0 1\n2\n1\n2\n", "justice"},
      {"aig 2 1 0 1 1\n4\n\x80", "malformed binary AND"},
      {std::string("aig 2 1 0 1 1\n4\n\x00\x00", 18), "reads itself"},
      {"aig 3 1 0 1 1\n4\n\x01\x01", "M must be I + L + A"},
      {"aag 1 1 0 1 0\n2\n9\n", "malformed output"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_FALSE(readAiger(c.text, error)) << c.text;
    // Checks the reason too, so a file refused on other grounds than the intended one is noticed.
    EXPECT_NE(error.find(c.error), std::string::npos)
        << "'" << error << "' for " << c.text;
  }
}

} // namespace

// Engines on fewer cores than engines take turns: on one core first in the
// order they joined, an engine that steps away (to wait for another)
// holding no core; with short slices every engine gets through its work,
// also one that waits for another's.
TEST(AIGEngineTest, EnginesTakeTurnsOnSharedCores) {
  constexpr unsigned kEngines = 4;
  {
    // Slices long enough that only stepping away passes the core on.
    Schedule schedule(1, /*baseSeconds=*/1000);
    Turns *turns[kEngines];
    for (Turns *&turn : turns)
      turn = &schedule.join();
    std::mutex mutex;
    std::vector<unsigned> ran;
    auto engine = [&](unsigned id) {
      turns[id]->begin();
      for (unsigned turn = 0; turn < 2; ++turn) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          ran.push_back(id);
        }
        turns[id]->away();
        turns[id]->back();
      }
      turns[id]->leave();
    };
    std::vector<std::thread> threads;
    for (unsigned id = kEngines; id-- > 0;)
      threads.emplace_back(engine, id);
    for (std::thread &thread : threads)
      thread.join();
    // The second turns follow the order of coming back, which is the
    // threads' to decide.
    ASSERT_EQ(ran.size(), 2 * kEngines);
    EXPECT_EQ(std::vector<unsigned>(ran.begin(), ran.begin() + kEngines),
              (std::vector<unsigned>{0, 1, 2, 3}));
  }
  for (unsigned cores : {1u, 2u}) {
    Schedule schedule(cores, /*baseSeconds=*/0.001);
    Turns *turns[kEngines];
    for (Turns *&turn : turns)
      turn = &schedule.join();
    std::atomic<unsigned> produced{0};
    auto engine = [&](unsigned id) {
      turns[id]->begin();
      if (id == 0) {
        turns[id]->away();
        while (produced.load() < 100)
          std::this_thread::yield();
        turns[id]->back();
      }
      for (unsigned i = 0; i < 100; ++i) {
        if (id == kEngines - 1)
          ++produced;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        turns[id]->yield();
      }
      turns[id]->leave();
    };
    std::vector<std::thread> threads;
    for (unsigned id = 0; id < kEngines; ++id)
      threads.emplace_back(engine, id);
    for (std::thread &thread : threads)
      thread.join();
    EXPECT_EQ(produced.load(), 100u);
  }
}
