//===- KInduction.cpp - Proofs by k-induction on Z3 -----------------------===//
//
// The step case of k-induction, incremental in k on one solver: a run of
// free states s_0, s_1, ... linked by the step function, with the
// assumptions at every step. At k, for each open target, the run with the
// property at steps 0..k-1 is asked for a violation at step k; none means
// the target is k-inductive, and with bounded model checking clearing
// steps 0..k-1 (the base case) it holds at every step. The property of
// earlier steps is guarded by a literal per target, so that each target's
// proof stands on its own premises alone.
//
// When plain induction does not close, the query is asked again with the
// states pairwise distinct (the simple-path constraint): a counterexample to
// induction that repeats a state is cut out by a distinctness constraint
// for that pair, added under a literal of its own, until the query is
// unsatisfiable or a run of distinct states is found.
//
// The state is the registers that can reach a statement; registers that
// keep their initial value are that value at every step. The certificate
// names both, and `certify` checks it on the unreduced encoding.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"
#include "Z3Step.h"

#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/Sequence.h"

#include <set>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

std::string engine::everyStepForm(const Sequential &seq) {
  if (!seq.cycles)
    return "its registers take new values only on the rising steps of its "
           "clock";
  if (seq.combinational)
    return "it has no registers";
  if (!llvm::all_of(seq.latch, [](uint8_t latch) { return latch; }))
    return "its registers do not take new values at every step";
  for (unsigned i = 0; i < seq.circuit.statements.size(); ++i)
    if (!seq.everyStep(i))
      return "statement '" + seq.circuit.statements[i].label +
             "' is checked only at the edges of its clock";
  return "";
}

std::string engine::kInductionUnsupported(const Sequential &seq) {
  return everyStepForm(seq);
}

namespace {
class KInduction {
public:
  KInduction(Race &race, const Deadline &deadline)
      : race(race), seq(race.seq), circuit(seq.circuit), deadline(deadline),
        // Z3's QF_ABV and QF_AUFBV solvers give up on constant arrays
        // ("incomplete"); its general solver decides them.
        solver(seq.circuit.hasArrays ? z3::solver(ctx)
                                     : z3::solver(ctx, "QF_BV")),
        // The step's terms are built under the limit again.
        step((making.release(), ctx), seq.step) {
    keepSignals(solver);
  }

  void run();

private:
  z3::expr fresh(unsigned port) {
    const tosmt::Port &p = circuit.ports[port];
    return ctx.constant(ctx.int_symbol(int(counter++)),
                        portSort(ctx, p.width, p.indexWidth));
  }
  z3::expr literal() {
    return ctx.constant(ctx.int_symbol(int(counter++)), ctx.bool_sort());
  }

  // Builds step k's terms from `registers`, adds its assumptions, and
  // returns each target's property at the step.
  std::vector<z3::expr> addStep(const std::vector<z3::expr> &registers,
                                std::vector<z3::expr> &results);
  // Whether target `t` is k-inductive (nullopt: no answer).
  std::optional<bool> closes(unsigned t, const z3::expr &violation, unsigned k,
                             bool &simplePath);
  std::optional<z3::check_result> ask(const z3::expr_vector &assumptions);
  Certificate certificate(unsigned t, unsigned k, bool simplePath) const;

  Race &race;
  const Sequential &seq;
  const tosmt::Circuit &circuit;
  const Deadline &deadline;
  MemoryLimitLifted making;
  z3::context ctx;
  z3::solver solver;
  Z3Step step;
  unsigned counter = 0;
  std::vector<z3::expr> symbolics;
  /// Assumed in the queries of one target: its property at earlier steps.
  std::vector<z3::expr> targetGuards;
  /// The registers of each step so far; the state is `stateRegs` of them.
  std::vector<std::vector<z3::expr>> states;
  std::vector<unsigned> stateRegs;
  /// Guards the distinctness of a pair of steps (added lazily).
  std::optional<z3::expr> distinct;
  std::set<std::pair<unsigned, unsigned>> distinctPairs;
};
} // namespace

std::vector<z3::expr>
KInduction::addStep(const std::vector<z3::expr> &registers,
                    std::vector<z3::expr> &results) {
  z3::expr zero = ctx.bv_val(0, 1), one = ctx.bv_val(1, 1);
  std::vector<z3::expr> args;
  for (unsigned j = 0; j < circuit.numClocks; ++j)
    args.push_back(zero);
  for (unsigned i = 0; i < circuit.numInputs; ++i)
    args.push_back(
        seq.readsInput(i)
            ? fresh(circuit.numClocks + i)
            : initialTerm(
                  ctx,
                  APInt::getZero(circuit.ports[circuit.numClocks + i].width),
                  circuit.ports[circuit.numClocks + i].indexWidth));
  args.insert(args.end(), symbolics.begin(), symbolics.end());
  args.insert(args.end(), registers.begin(), registers.end());
  step.run(args, results);
  z3::expr assertionsHold = ctx.bool_val(true);
  for (auto [i, statement] : llvm::enumerate(circuit.statements)) {
    z3::expr holds = results[seq.layout.condition[i]] == one;
    if (statement.kind == tosmt::StatementKind::Assume)
      solver.add(holds);
    else if (statement.kind == tosmt::StatementKind::Assert)
      assertionsHold = assertionsHold && holds;
  }
  std::vector<z3::expr> properties;
  for (const Target &target : race.targets())
    properties.push_back(
        target.cover ? !(results[seq.layout.condition[*target.cover]] == one)
        : target.assertion
            ? results[seq.layout.condition[*target.assertion]] == one
            : assertionsHold);
  return properties;
}

std::optional<z3::check_result>
KInduction::ask(const z3::expr_vector &assumptions) {
  Race::takeTurn();
  if (race.stopped() || deadline.expired())
    return std::nullopt;
  if (deadline.limited)
    solver.set("timeout", deadline.remainingMillis());
  z3::check_result answer = solver.check(assumptions);
  // An interrupted check may answer "sat" all the same.
  if (answer == z3::unknown || race.stopped() || deadline.expired())
    return std::nullopt;
  return answer;
}

std::optional<bool> KInduction::closes(unsigned t, const z3::expr &violation,
                                       unsigned k, bool &simplePath) {
  z3::expr guard = literal();
  solver.add(z3::implies(guard, violation));
  // The guard is retired on every way out, a throw included. Retiring it
  // allocates, which past the memory limit throws too: from a destructor
  // that would end the process, so that failure is dropped here (an
  // unretired guard constrains nothing unless assumed) and the next call
  // into the solver reports it.
  llvm::scope_exit cleanup([&] {
    try {
      solver.add(!guard);
    } catch (const z3::exception &) {
    }
  });
  z3::expr_vector assumptions(ctx);
  assumptions.push_back(targetGuards[t]);
  assumptions.push_back(guard);
  std::optional<z3::check_result> plain = ask(assumptions);
  if (!plain)
    return std::nullopt;
  simplePath = false;
  if (*plain == z3::unsat)
    return true;
  if (!distinct)
    distinct = literal();
  assumptions.push_back(*distinct);
  simplePath = true;
  while (true) {
    // The counterexample to induction: a pair of equal states, or none.
    z3::model model = solver.get_model();
    std::optional<std::pair<unsigned, unsigned>> repeat;
    for (unsigned j = 1; j <= k && !repeat; ++j)
      for (unsigned i = 0; i < j && !repeat; ++i) {
        if (distinctPairs.count({i, j}))
          continue;
        // Compared in the model rather than as terms: two arrays of equal
        // contents may be written differently.
        bool equal = llvm::all_of(stateRegs, [&](unsigned r) {
          return model.eval(states[i][r] == states[j][r], true).is_true();
        });
        if (equal)
          repeat = std::make_pair(i, j);
      }
    if (!repeat)
      return false;
    z3::expr differ = ctx.bool_val(false);
    for (unsigned r : stateRegs)
      differ = differ || states[repeat->first][r] != states[repeat->second][r];
    solver.add(z3::implies(*distinct, differ));
    distinctPairs.insert(*repeat);
    std::optional<z3::check_result> again = ask(assumptions);
    if (!again)
      return std::nullopt;
    if (*again == z3::unsat)
      return true;
  }
}

Certificate KInduction::certificate(unsigned t, unsigned k,
                                    bool simplePath) const {
  Certificate cert;
  cert.engine = "kind";
  cert.cover = race.targets()[t].cover;
  cert.assertion = race.targets()[t].assertion;
  cert.k = k;
  cert.simplePath = simplePath;
  if (simplePath)
    cert.pathRegisters = stateRegs;
  unsigned firstReg = circuit.firstRegisterPort();
  for (unsigned r = 0; r < circuit.numRegisters(); ++r) {
    cert.registerNames.push_back(circuit.ports[firstReg + r].name);
    if (seq.constant[r])
      cert.constants.push_back({r, *circuit.registers[r].initial});
  }
  return cert;
}

void KInduction::run() {
  if (!step.valid()) {
    race.internalError("internal error: '" +
                       step.unsupportedOp()->getName().getStringRef().str() +
                       "' in a step function");
    return;
  }
  Race::Interruption interruption(race, [this] { ctx.interrupt(); });
  unsigned firstReg = circuit.firstRegisterPort();
  unsigned numTargets = race.targets().size();
  for (unsigned i = 0; i < circuit.numSymbolics; ++i)
    symbolics.push_back(fresh(circuit.numClocks + circuit.numInputs + i));
  std::vector<z3::expr> registers;
  for (unsigned r = 0; r < circuit.numRegisters(); ++r) {
    if (seq.constant[r]) {
      registers.push_back(bvConstant(ctx, *circuit.registers[r].initial));
      continue;
    }
    if (seq.inCone[r])
      stateRegs.push_back(r);
    registers.push_back(fresh(firstReg + r));
  }
  for (unsigned t = 0; t < numTargets; ++t)
    targetGuards.push_back(literal());

  // The bound of the base case limits k on a bounded run: a proof needs
  // steps 0..k-1 cleared.
  unsigned maxK = race.bounded ? seq.steps : kMaxSteps;
  std::vector<z3::expr> results;
  for (unsigned k = 0; k <= maxK; ++k) {
    states.push_back(registers);
    std::vector<z3::expr> properties = addStep(registers, results);
    if (k > 0) {
      race.progress("kind", k);
      for (unsigned t = 0; t < numTargets; ++t) {
        if (!race.open(t))
          continue;
        bool simplePath = false;
        std::optional<bool> closed = closes(t, !properties[t], k, simplePath);
        if (!closed)
          return;
        if (!*closed)
          continue;
        // The step case alone proves nothing: bounded model checking must
        // clear steps 0..k-1 first, or find the violation that the base
        // case rules out.
        if (!race.waitCleared(k, t)) {
          if (race.stopped())
            return;
          continue;
        }
        if (!submitProof(race, t, certificate(t, k, simplePath), "k-induction",
                         deadline))
          return;
      }
      if (llvm::none_of(llvm::seq(0u, numTargets),
                        [&](unsigned t) { return race.open(t); }))
        return;
    }
    for (unsigned t = 0; t < numTargets; ++t)
      solver.add(z3::implies(targetGuards[t], properties[t]));
    // The next state: fresh terms equal to the next values, so that the
    // terms of each step stay the size of one step.
    for (unsigned r : stateRegs) {
      registers[r] = fresh(firstReg + r);
      solver.add(registers[r] == results[r]);
    }
  }
}

void engine::runKInduction(Race &race, const Deadline &deadline) {
  std::shared_ptr<KInduction> state;
  try {
    // Building the step's terms can meet Z3's memory limit already.
    state = std::make_shared<KInduction>(race, deadline);
    state->run();
  } catch (const z3::exception &e) {
    // An interrupted query, or the reading of a model, can throw on its way
    // out: at a stop or at the deadline, that is no failure of the solver.
    if (!race.stopped() && !deadline.expired())
      race.note(std::string("k-induction gave up: the solver failed: ") +
                e.msg());
  }
  if (state)
    disposeLater(std::move(state));
}
