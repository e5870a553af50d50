//===- PDREngine.cpp - IC3/PDR and bounded model checking on the bit level ===//
//
// The step function is bit-blasted into an and-inverter graph, one latch
// per bit of the state: the registers that can reach a statement (at their
// initial value at the first step, free without one) and the symbolic
// values (free at the first step, then unchanged). The registers that keep
// their initial value are constants; those that cannot reach a statement
// are fresh inputs at every step, which can only add runs. The assumptions
// are the graph's constraints, and each target is decided on its own by
// IC3/PDR with its violation as the one bad literal: the assertions' (any
// of them failing), or a cover's condition.
//
// A proof is an invariant over latches; it is lifted to register bits (and
// symbolic value bits), with the folded registers as constants, and checked
// by `certify` on the unreduced word-level encoding before it is posted. A
// counterexample of an unbounded run is turned into a trace of port values
// by running the circuit's evaluator from its first state and inputs, cut
// at the first step where an assertion fails; the checker replays it like
// any other. A bounded run leaves counterexamples to bounded model
// checking, which finds shortest ones, and stops this engine once bounded
// model checking is through the bound.
//
// On an unbounded run the same graph also goes to bounded model checking on
// CaDiCaL, which reaches deep failures sooner than Z3's word-level unrolling
// on many designs; its counterexamples are shortest ones too. Z3's stays the
// one of bounded runs (and of `--engine bmc`), which also searches covers.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"
#include "check/Evaluator.h"

#include "aig/BitBlast.h"
#include "aig/Engines.h"
#include "aig/Reduce.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

std::string engine::pdrUnsupported(const Sequential &seq) {
  // An array port becomes all its words' bits; the arrays inside the step
  // function are those of the ports, or the bit-blasting refuses them.
  for (const tosmt::Port &port : seq.circuit.ports)
    if (port.isArray())
      if (std::string why = aig::arrayTooLarge(port.indexWidth, port.width);
          !why.empty())
        return "'" + port.name + "': " + why;
  return everyStepForm(seq);
}

namespace {
/// The port and bit that a latch or an input of the graph stands for.
struct BitOf {
  unsigned port, bit;
};

class BitLevel {
public:
  BitLevel(Race &race, const Deadline &deadline, bool freeReads = false)
      : race(race), seq(race.seq), circuit(seq.circuit), deadline(deadline),
        freeReads(freeReads) {}

  /// IC3/PDR on each open target in turn.
  void pdr(aig::LatchOrder order);
  /// Bounded model checking of the assertions, on an unbounded run.
  void bmc();
  /// Random simulation of the assertions, on an unbounded run.
  void simulate();

private:
  aig::Limits limits() const;
  // Builds the graph; false (with a note) when the step function cannot be
  // bit-blasted.
  bool build();
  // Replaces the latches that ternary simulation shows constant by their
  // values.
  void reduce();
  Certificate certificate(unsigned t, const aig::EngineResult &found) const;
  /// The certificate literal of a bit of the blasted design.
  Certificate::Literal literalOf(BitOf origin, bool value) const;
  // The trace of `cex`, cut at its first violation; nullopt when it shows
  // none on the circuit.
  std::optional<Result> failure(const aig::Counterexample &cex) const;
  /// A port's bits in the graph: an array's are all its words'.
  unsigned width(unsigned port) const {
    const tosmt::Port &p = circuit.ports[port];
    if (!p.isArray())
      return p.width;
    return freeReads ? 0 : unsigned(aig::arrayBits(p.indexWidth, p.width));
  }
  bool isSymbolic(unsigned port) const {
    return port >= circuit.numClocks + circuit.numInputs &&
           port < circuit.firstRegisterPort();
  }

  Race &race;
  const Sequential &seq;
  const tosmt::Circuit &circuit;
  const Deadline &deadline;
  /// Arrays abstracted: no bits, reads free.
  bool freeReads;
  aig::AIG graph;
  std::vector<BitOf> latchBits, inputBits;
  /// The bits that `reduce` found constant, and their values.
  std::vector<std::pair<BitOf, bool>> constantBits;
  /// Per target, the literal of its violation.
  std::vector<aig::Lit> bad;
};
} // namespace

// What an AND node takes in one of these engines: the graph, its cone, and
// the node's clauses in the two solvers of IC3/PDR (about 550 bytes measured
// on multipliers). Up to three of them build a graph each (IC3/PDR in both
// latch orders, bounded model checking on CaDiCaL); a graph whose share of
// the memory limit cannot hold it on these terms alone is not built at all.
// (Random simulation builds a fourth, which needs no solver.)
static constexpr uint64_t kBytesPerNode = 512;
static constexpr uint64_t kGraphsPerLimit = 3;

bool BitLevel::build() {
  aig::WordBuilder words(graph);
  aig::Limits bounds = limits();
  uint64_t maxVars = aig::kMaxVars;
  if (race.options.memoryLimitMB)
    maxVars = (uint64_t(race.options.memoryLimitMB) << 20) /
              (kBytesPerNode * kGraphsPerLimit);
  words.bound(&bounds, maxVars);
  auto halted = [&] {
    // Stopped with the race or at the memory limit, which the portfolio
    // reports for every engine on CaDiCaL.
    if (!race.stopped() && !bounds.outOfMemory())
      race.note("the bit-level engines gave up while bit-blasting: " +
                words.halted());
    return false;
  };
  uint64_t argBits = 0;
  for (unsigned p = 0; p < circuit.ports.size(); ++p)
    argBits += width(p);
  if (words.mustHalt(argBits))
    return halted();
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  unsigned firstReg = circuit.firstRegisterPort();
  // An array register's initial value is that of every word.
  auto initialBit = [&](const APInt &initial, unsigned b) {
    return initial[b % initial.getBitWidth()];
  };
  auto inputs = [&](unsigned port) {
    aig::Bits bits;
    for (unsigned b = 0; b < width(port); ++b) {
      bits.push_back(graph.addInput());
      inputBits.push_back({port, b});
    }
    return bits;
  };
  auto latches = [&](unsigned port, const std::optional<APInt> &initial) {
    aig::Bits bits;
    for (unsigned b = 0; b < width(port); ++b) {
      aig::Init init = !initial                  ? aig::Init::Free
                       : initialBit(*initial, b) ? aig::Init::One
                                                 : aig::Init::Zero;
      bits.push_back(graph.addLatch(init));
      latchBits.push_back({port, b});
    }
    return bits;
  };

  // Every step of a design sees its clock low.
  std::vector<aig::Bits> args;
  for (unsigned j = 0; j < circuit.numClocks; ++j)
    args.push_back({aig::Lit::falseLit()});
  for (unsigned p = circuit.numClocks; p < firstSym; ++p)
    args.push_back(seq.readsInput(p - circuit.numClocks)
                       ? inputs(p)
                       : aig::Bits(width(p), aig::Lit::falseLit()));
  for (unsigned p = firstSym; p < firstReg; ++p)
    args.push_back(latches(p, std::nullopt));
  for (unsigned r = 0; r < circuit.numRegisters(); ++r) {
    const std::optional<APInt> &initial = circuit.registers[r].initial;
    if (seq.constant[r])
      args.push_back(words.constantBits(width(firstReg + r), [&](unsigned b) {
        return initialBit(*initial, b);
      }));
    else if (seq.inCone[r])
      args.push_back(latches(firstReg + r, initial));
    else
      args.push_back(inputs(firstReg + r));
  }

  std::vector<aig::Bits> results;
  Operation *unsupported = nullptr;
  if (failed(aig::bitBlast(seq.step, words, args, results, &unsupported,
                           freeReads))) {
    if (!unsupported)
      return halted();
    race.note("the bit-level engines gave up: '" +
              unsupported->getName().getStringRef().str() +
              "' cannot be bit-blasted");
    return false;
  }
  // The free reads are inputs of no port.
  while (inputBits.size() < graph.numInputs())
    inputBits.push_back({~0u, 0});
  for (auto [i, origin] : llvm::enumerate(latchBits))
    graph.setNext(i, isSymbolic(origin.port)
                         ? graph.latchLit(i)
                         : results[origin.port - firstReg][origin.bit]);

  aig::Lit assertionsFail = aig::Lit::falseLit();
  for (auto [i, statement] : llvm::enumerate(circuit.statements)) {
    aig::Lit holds = results[seq.layout.condition[i]][0];
    if (statement.kind == tosmt::StatementKind::Assume)
      graph.addConstraint(holds);
    else if (statement.kind == tosmt::StatementKind::Assert)
      assertionsFail = graph.mkOr(assertionsFail, !holds);
  }
  for (const Target &target : race.targets())
    bad.push_back(target.cover ? results[seq.layout.condition[*target.cover]][0]
                  : target.assertion
                      ? !results[seq.layout.condition[*target.assertion]][0]
                      : assertionsFail);
  if (race.options.reduceLatches)
    reduce();
  return true;
}

void BitLevel::reduce() {
  std::vector<std::optional<bool>> constants =
      aig::constantLatches(graph, limits());
  if (constants.empty())
    return;
  aig::Substituted reduced = aig::substituteLatches(graph, constants);
  for (auto [i, value] : llvm::enumerate(constants))
    if (value)
      constantBits.push_back({latchBits[i], *value});
  std::vector<BitOf> kept;
  for (unsigned origin : reduced.latchOrigin)
    kept.push_back(latchBits[origin]);
  latchBits = std::move(kept);
  for (aig::Lit &b : bad)
    b = reduced(b);
  graph = std::move(reduced.aig);
}

Certificate::Literal BitLevel::literalOf(BitOf origin, bool value) const {
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  unsigned firstReg = circuit.firstRegisterPort();
  bool symbolic = isSymbolic(origin.port);
  // A bit of an array is a bit of one of its words.
  unsigned element = circuit.ports[origin.port].width;
  bool array = circuit.ports[origin.port].isArray();
  Certificate::Literal literal;
  literal.reg = origin.port - (symbolic ? firstSym : firstReg);
  literal.bit = array ? origin.bit % element : origin.bit;
  literal.word = array ? origin.bit / element : 0;
  literal.array = array;
  literal.value = value;
  literal.symbolic = symbolic;
  return literal;
}

Certificate BitLevel::certificate(unsigned t,
                                  const aig::EngineResult &found) const {
  Certificate cert;
  cert.engine = "pdr";
  cert.cover = race.targets()[t].cover;
  cert.assertion = race.targets()[t].assertion;
  cert.frame = found.depth;
  unsigned firstReg = circuit.firstRegisterPort();
  for (unsigned r = 0; r < circuit.numRegisters(); ++r) {
    cert.registerNames.push_back(circuit.ports[firstReg + r].name);
    if (seq.constant[r])
      cert.constants.push_back({r, *circuit.registers[r].initial});
  }
  for (const std::vector<aig::LatchLiteral> &clause : found.invariant) {
    std::vector<Certificate::Literal> lifted;
    for (const aig::LatchLiteral &lit : clause)
      lifted.push_back(literalOf(latchBits[lit.latch], lit.value));
    cert.clauses.push_back(std::move(lifted));
  }
  // The reduction's part of the invariant: the constant bits at their values.
  for (auto [origin, value] : constantBits)
    cert.clauses.push_back({literalOf(origin, value)});
  return cert;
}

// Contents given word by word (every word of `indexWidth` bits listed), as
// the most common word everywhere and the others at their indices: a trace
// then lists only the words that differ.
static void compact(ArrayContents &contents, unsigned indexWidth) {
  if (indexWidth >= 64 || contents.words.size() != uint64_t(1) << indexWidth)
    return;
  llvm::DenseMap<APInt, unsigned> count;
  const APInt *common = nullptr;
  unsigned most = 0;
  for (const auto &[index, word] : contents.words)
    if (unsigned n = ++count[word]; n > most) {
      common = &word;
      most = n;
    }
  APInt fill = *common;
  for (auto it = contents.words.begin(); it != contents.words.end();)
    it = it->second == fill ? contents.words.erase(it) : std::next(it);
  contents.fill = std::move(fill);
}

std::optional<Result> BitLevel::failure(const aig::Counterexample &cex) const {
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  unsigned firstReg = circuit.firstRegisterPort();
  Result result;
  result.status = Status::Fail;
  Trace &trace = result.counterexample;
  addPortSignals(trace, circuit);
  // The first state: the graph's latches, and the registers it has none
  // for at their initial values (or zero).
  // An array's entry in the row is a zero element; its contents are in
  // `arrays`, at the port's place among the array ports.
  std::vector<APInt> row;
  std::vector<ArrayContents> arrays;
  std::vector<unsigned> arrayOf;
  for (const tosmt::Port &port : circuit.ports) {
    row.push_back(APInt::getZero(port.width));
    arrayOf.push_back(arrays.size());
    if (port.isArray())
      arrays.push_back({APInt::getZero(port.width), {}});
  }
  for (unsigned r = 0; r < circuit.numRegisters(); ++r)
    if (const std::optional<APInt> &initial = circuit.registers[r].initial) {
      if (circuit.ports[firstReg + r].isArray())
        arrays[arrayOf[firstReg + r]].fill = *initial;
      else
        row[firstReg + r] = *initial;
    }
  auto setBit = [&](BitOf origin, bool value) {
    const tosmt::Port &port = circuit.ports[origin.port];
    if (!port.isArray())
      return row[origin.port].setBitVal(origin.bit, value);
    ArrayContents &contents = arrays[arrayOf[origin.port]];
    auto [word, added] =
        contents.words.try_emplace(origin.bit / port.width, contents.fill);
    word->second.setBitVal(origin.bit % port.width, value);
  };
  for (auto [i, origin] : llvm::enumerate(latchBits))
    setBit(origin, cex.initialLatches[i]);
  for (unsigned p = firstSym; p < circuit.ports.size(); ++p)
    if (circuit.ports[p].isArray())
      compact(arrays[arrayOf[p]], circuit.ports[p].indexWidth);

  Evaluator evaluator(circuit);
  for (const std::vector<bool> &inputs : cex.inputs) {
    for (auto [i, origin] : llvm::enumerate(inputBits))
      if (origin.port < firstReg)
        setBit(origin, inputs[i]);
    for (unsigned p = circuit.numClocks; p < firstSym; ++p)
      if (circuit.ports[p].isArray())
        compact(arrays[arrayOf[p]], circuit.ports[p].indexWidth);
    trace.values.push_back(row);
    if (circuit.hasArrays)
      trace.arrays.push_back(arrays);
    evaluator.evaluate(row, arrays);
    for (auto [i, statement] : llvm::enumerate(circuit.statements))
      if (statement.kind == tosmt::StatementKind::Assume &&
          !evaluator.condition(i))
        return std::nullopt;
    for (auto [i, statement] : llvm::enumerate(circuit.statements))
      if (statement.kind == tosmt::StatementKind::Assert &&
          !evaluator.condition(i)) {
        result.violated = statement.label;
        result.step = trace.values.size() - 1;
        return result;
      }
    for (unsigned r = 0; r < circuit.numRegisters(); ++r) {
      if (circuit.ports[firstReg + r].isArray())
        arrays[arrayOf[firstReg + r]] = evaluator.nextArray(r);
      else
        row[firstReg + r] = evaluator.next(r);
    }
  }
  return std::nullopt;
}

aig::Limits BitLevel::limits() const {
  aig::Limits limits;
  limits.stop = &race.stopFlag();
  limits.memoryFull = &race.memoryFlag();
  limits.turns = aig::Schedule::current;
  if (deadline.limited)
    limits.deadline = deadline.end;
  return limits;
}

void BitLevel::pdr(aig::LatchOrder order) {
  if (!build())
    return;
  aig::PDROptions options;
  options.limits = limits();
  options.latchOrder = order;
  // The two runs differ in more than the order: each proves designs the
  // other does not.
  if (order == aig::LatchOrder::Reversed)
    options.counterexamplesToGeneralization = 3;
  options.dispose = disposeLater;
  for (unsigned t = 0; t < race.targets().size(); ++t) {
    if (!race.open(t))
      continue;
    // The engine cuts the graph down to the bad literal's cone: no copy of
    // the whole graph is needed.
    graph.bads = {bad[t]};
    aig::EngineResult found = aig::runPDR(graph, options);
    if (found.verdict == aig::Verdict::Unknown) {
      if (race.stopped() || deadline.expired() || options.limits.outOfMemory())
        return;
      continue;
    }
    race.progress("pdr", found.depth);
    if (found.verdict == aig::Verdict::Unsafe) {
      // Covers reached and bounded failures are bounded model checking's
      // to report, at their earliest steps.
      if (t != 0 || race.bounded)
        continue;
      std::optional<Result> trace = failure(found.counterexample);
      // A run of the abstraction need not be one of the design.
      if (!trace && freeReads)
        continue;
      if (!trace) {
        race.internalError("internal error: the IC3/PDR counterexample "
                           "shows no violation on the circuit");
        return;
      }
      race.counterexampleFound(std::move(*trace));
      return;
    }
    if (!submitProof(race, t, certificate(t, found), "IC3/PDR", deadline))
      return;
  }
}

void BitLevel::bmc() {
  if (race.bounded || !build())
    return;
  graph.bads = {bad[0]};
  aig::BMCOptions options;
  options.maxSteps = kMaxSteps;
  options.dispose = disposeLater;
  // The solve looks only at what is here and on this thread's stack, so
  // that the run may end without waiting for it (see `Straggler`).
  std::shared_ptr<Straggler> straggler = race.straggler;
  options.limits.stop = &straggler->stop;
  options.limits.deadline = limits().deadline;
  options.limits.turns = aig::Schedule::current;
  {
    std::lock_guard<std::mutex> lock(straggler->mutex);
    if (straggler->stop)
      return;
    straggler->solving = true;
  }
  auto solved = [&] {
    std::lock_guard<std::mutex> lock(straggler->mutex);
    straggler->solving = false;
    return !straggler->left;
  };
  aig::EngineResult found;
  try {
    found = aig::runBMC(graph, options);
  } catch (...) {
    // Out of the solve by running out of memory: the run must not take
    // this thread for one still in its solver and leave it behind.
    solved();
    throw;
  }
  if (!solved())
    return;
  if (found.verdict != aig::Verdict::Unsafe)
    return;
  std::optional<Result> trace = failure(found.counterexample);
  if (!trace) {
    race.internalError("internal error: the counterexample of bounded model "
                       "checking on CaDiCaL shows no violation on the "
                       "circuit");
    return;
  }
  // Steps are checked in turn, so the first failure found is at the
  // earliest failing step.
  trace->shortest = true;
  race.counterexampleFound(std::move(*trace));
}

void BitLevel::simulate() {
  if (race.bounded || !build())
    return;
  graph.bads = {bad[0]};
  aig::SimulationOptions options;
  options.limits = limits();
  auto start = std::chrono::steady_clock::now();
  aig::EngineResult found = aig::runSimulation(graph, options);
  if (found.verdict != aig::Verdict::Unsafe)
    return;
  std::optional<Result> trace = failure(found.counterexample);
  if (!trace) {
    race.internalError("internal error: the counterexample of random "
                       "simulation shows no violation on the circuit");
    return;
  }
  // A random failure is seldom a shortest one: bounded model checking gets
  // as long again as the search took (at least a second) to find one
  // sooner, or to clear the steps before it, which makes this one shortest.
  auto now = std::chrono::steady_clock::now();
  auto until = now + std::max<std::chrono::steady_clock::duration>(
                         std::chrono::seconds(1), now - start);
  if (deadline.limited)
    until = std::min(until, deadline.end);
  race.waitCleared(trace->step, 0, until);
  if (!race.open(0) || race.stopped())
    return;
  race.counterexampleFound(std::move(*trace));
}

void engine::runPDR(Race &race, const Deadline &deadline) {
  BitLevel(race, deadline).pdr(aig::LatchOrder::Kept);
}

std::string engine::pdrAbstractUnsupported(const Sequential &seq) {
  return everyStepForm(seq);
}

void engine::runPDRReversed(Race &race, const Deadline &deadline) {
  BitLevel(race, deadline, race.seq.circuit.hasArrays)
      .pdr(aig::LatchOrder::Reversed);
}

void engine::runSATBMC(Race &race, const Deadline &deadline) {
  BitLevel(race, deadline).bmc();
}

void engine::runRandomSimulation(Race &race, const Deadline &deadline) {
  BitLevel(race, deadline).simulate();
}
