//===- Replay.cpp - Confirming counterexamples on the circuit -------------===//
//
// A counterexample from a solver is run again on the evaluator, which reads
// the source operations rather than their smt form: the inputs, initial
// registers and symbolic values of the trace must lead to the registers it
// shows, keep every assumption and break the reported assertion at the last
// step. Only then is it a failure. A cover that an outside solver reports
// reached is confirmed the same way, on the run it gives for it.
//
//===----------------------------------------------------------------------===//
#include "Prepared.h"
#include "check/Evaluator.h"
#include "check/TemporalTrace.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::monitor;
using namespace orvane::check::engine;
using llvm::APInt;

static bool replayRelation(const Relation &rel, Result &result) {
  const Trace &trace = result.counterexample;
  if (trace.values.size() != 1)
    return false;
  const std::vector<APInt> &row = trace.values[0];
  unsigned numInputs = rel.first.ports.size();
  unsigned numOutputs = rel.first.outputs.size();
  if (row.size() != numInputs + 2 * numOutputs)
    return false;
  ArrayRef<APInt> inputs(row.data(), numInputs);
  Evaluator first(rel.first), second(rel.second);
  first.evaluate(inputs);
  second.evaluate(inputs);
  bool differ = false;
  for (unsigned i = 0; i < numOutputs; ++i) {
    const APInt &a = first.output(i), &b = second.output(i);
    if (a != row[numInputs + 2 * i] || b != row[numInputs + 2 * i + 1])
      return false;
    differ |= a != b;
  }
  return differ;
}

// Judges the temporal statements on the booleans they read along the trace,
// by their meaning rather than by their monitors: the violated one must have
// failed by the last step and no assumption may have.
static bool judgeTemporal(const TemporalLowering &temporal,
                          ArrayRef<llvm::DenseMap<Value, bool>> values,
                          const Result &result) {
  for (const TemporalStatement &statement : temporal.statements) {
    if (statement.kind == tosmt::StatementKind::Cover)
      continue;
    auto trace = [&](Value arg, unsigned step) {
      Value atom = statement.atoms[cast<BlockArgument>(arg).getArgNumber()];
      return values[step].lookup(atom);
    };
    std::optional<unsigned> failed = firstFailure(
        statement.property, statement.enable, values.size(), trace);
    if (statement.kind == tosmt::StatementKind::Assume && failed)
      return false;
    if (statement.kind == tosmt::StatementKind::Assert &&
        statement.label == result.violated && !failed)
      return false;
  }
  return true;
}

namespace {
/// A statement at a step of a replayed run.
struct StatementAt {
  bool active = false;
  bool condition = false;
};
} // namespace

// Runs the steps of `trace` on the evaluator and gives each statement's
// value at each step; false when the trace is not a run of the circuit: a
// value of the wrong width, a clock off the schedule, a symbolic value that
// changes, a register that does not follow from the step before, or an
// assumption broken.
// With `temporal`, also gives the booleans its statements read at each step.
// Whether `contents` can be the value of an array of `port`'s type.
static bool fits(const ArrayContents &contents, const tosmt::Port &port) {
  if (contents.fill.getBitWidth() != port.width)
    return false;
  for (const auto &[index, word] : contents.words)
    if (word.getBitWidth() != port.width || (index >> port.indexWidth) != 0)
      return false;
  return true;
}

// With `words`, also notes for each array port the words the run reads or
// writes of it.
static bool
runTrace(const Sequential &seq, const Trace &trace,
         std::vector<std::vector<StatementAt>> &statements,
         const TemporalLowering *temporal = nullptr,
         std::vector<llvm::DenseMap<Value, bool>> *temporalValues = nullptr,
         std::vector<std::set<uint64_t>> *words = nullptr) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned steps = trace.values.size();
  unsigned numPorts = circuit.ports.size();
  unsigned firstReg = circuit.firstRegisterPort();
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  if (steps == 0 || steps > seq.steps || trace.signals.size() != numPorts)
    return false;
  // The array ports in order, and each port's place among them.
  std::vector<int> arrayOf(numPorts, -1);
  std::vector<unsigned> arrayPorts;
  for (unsigned p = 0; p < numPorts; ++p)
    if (circuit.ports[p].isArray()) {
      arrayOf[p] = arrayPorts.size();
      arrayPorts.push_back(p);
    }
  if (!arrayPorts.empty() && trace.arrays.size() != steps)
    return false;
  for (unsigned k = 0; k < steps; ++k) {
    const std::vector<APInt> &row = trace.values[k];
    if (row.size() != numPorts)
      return false;
    for (auto [port, value] : llvm::zip(circuit.ports, row))
      if (value.getBitWidth() != port.width)
        return false;
    if (arrayPorts.empty())
      continue;
    if (trace.arrays[k].size() != arrayPorts.size())
      return false;
    for (auto [p, contents] : llvm::zip(arrayPorts, trace.arrays[k]))
      if (!fits(contents, circuit.ports[p]))
        return false;
  }

  SmallVector<APInt> registers;
  // The contents of the array registers, by their place among the arrays.
  llvm::DenseMap<unsigned, ArrayContents> arrayRegisters;
  for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
    const APInt &start = trace.values[0][firstReg + i];
    const std::optional<APInt> &initial = circuit.registers[i].initial;
    int array = arrayOf[firstReg + i];
    if (array >= 0) {
      const ArrayContents &contents = trace.arrays[0][array];
      if (initial && !contents.sameAs({*initial, {}},
                                      circuit.ports[firstReg + i].indexWidth))
        return false;
      arrayRegisters[array] = contents;
    } else if (initial && *initial != start) {
      return false;
    }
    registers.push_back(start);
  }
  std::vector<ArrayContents> arrays;
  if (words)
    words->assign(arrayPorts.size(), {});
  // `(from, to)`: the contents of array port `from` became array register
  // `to`'s at a latch, so the words shown of `to` are `from`'s too.
  std::set<std::pair<unsigned, unsigned>> carried;

  unsigned numStatements = circuit.statements.size();
  statements.assign(steps, std::vector<StatementAt>(numStatements));
  std::vector<uint8_t> previousClock(numStatements, 0);
  Evaluator evaluator(circuit);
  evaluator.recordWords(words);
  SmallVector<APInt> ports;
  if (temporalValues)
    temporalValues->assign(steps, llvm::DenseMap<Value, bool>());
  for (unsigned k = 0; k < steps; ++k) {
    const std::vector<APInt> &row = trace.values[k];
    ports.clear();
    for (unsigned j = 0; j < circuit.numClocks; ++j) {
      if (row[j] != APInt(1, seq.clockLevel(k, j)))
        return false;
      ports.push_back(row[j]);
    }
    for (unsigned i = circuit.numClocks; i < firstSym; ++i)
      ports.push_back(row[i]);
    for (unsigned i = firstSym; i < firstReg; ++i) {
      // A symbolic value is one value for the whole run.
      if (row[i] != trace.values[0][i])
        return false;
      ports.push_back(row[i]);
    }
    for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
      if (row[firstReg + i] != registers[i])
        return false;
      ports.push_back(registers[i]);
    }
    arrays.clear();
    for (auto [array, p] : llvm::enumerate(arrayPorts)) {
      const ArrayContents &given = trace.arrays[k][array];
      unsigned indexWidth = circuit.ports[p].indexWidth;
      if (p >= firstReg) {
        const ArrayContents &held = arrayRegisters[array];
        if (!given.sameAs(held, indexWidth))
          return false;
        arrays.push_back(held);
      } else {
        if (p >= firstSym && !given.sameAs(trace.arrays[0][array], indexWidth))
          return false;
        arrays.push_back(given);
      }
    }
    evaluator.evaluate(ports, arrays);
    if (temporal && temporalValues)
      for (const TemporalStatement &statement : temporal->statements)
        for (Value atom : statement.atoms)
          (*temporalValues)[k][atom] = evaluator.value(atom).getBoolValue();

    for (unsigned i = 0; i < numStatements; ++i) {
      const tosmt::Statement &statement = circuit.statements[i];
      bool active = true;
      if (!seq.everyStep(i) && statement.clock) {
        bool clock = evaluator.clock(i);
        bool prev = previousClock[i];
        bool rise = !prev && clock, fall = prev && !clock;
        active = k > 0 && (statement.edge == tosmt::Edge::Pos   ? rise
                           : statement.edge == tosmt::Edge::Neg ? fall
                                                                : rise || fall);
        previousClock[i] = clock;
      }
      bool condition = evaluator.condition(i);
      if (statement.kind == tosmt::StatementKind::Assume && active &&
          !condition)
        return false;
      statements[k][i] = {active, condition};
    }
    if (seq.latches(k))
      for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
        int array = arrayOf[firstReg + i];
        if (array >= 0) {
          arrayRegisters[array] = evaluator.nextArray(i);
          int from = evaluator.arrayOrigin(circuit.registers[i].next);
          if (from >= 0 && from != array)
            carried.insert({unsigned(from), unsigned(array)});
        } else
          registers[i] = evaluator.next(i);
      }
  }
  if (words)
    for (bool grew = true; grew;) {
      grew = false;
      for (auto [from, to] : carried)
        for (uint64_t index : (*words)[to])
          grew |= (*words)[from].insert(index).second;
    }
  return true;
}

static void addStatementValues(const tosmt::Circuit &circuit, Trace &trace,
                               ArrayRef<std::vector<StatementAt>> statements);

static bool replaySequential(const Sequential &seq,
                             const TemporalLowering &temporal, Result &result) {
  const tosmt::Circuit &circuit = seq.circuit;
  Trace &trace = result.counterexample;
  std::vector<std::vector<StatementAt>> statements;
  std::vector<llvm::DenseMap<Value, bool>> temporalValues;
  std::vector<std::set<uint64_t>> words;
  if (trace.values.size() != result.step + 1 ||
      !runTrace(seq, trace, statements, &temporal, &temporalValues, &words))
    return false;
  bool violated = false;
  for (auto [statement, last] :
       llvm::zip(circuit.statements, statements.back()))
    violated |= statement.kind == tosmt::StatementKind::Assert && last.active &&
                !last.condition && statement.label == result.violated;
  if (!violated || !judgeTemporal(temporal, temporalValues, result))
    return false;
  trace.arrayWords.clear();
  for (const std::set<uint64_t> &shown : words)
    trace.arrayWords.emplace_back(shown.begin(), shown.end());
  addStatementValues(circuit, trace, statements);
  return true;
}

// The statements' values per step, for the waveform, as a replayed
// counterexample shows them.
static void addStatementValues(const tosmt::Circuit &circuit, Trace &trace,
                               ArrayRef<std::vector<StatementAt>> statements) {
  for (const tosmt::Statement &statement : circuit.statements)
    trace.signals.push_back({statement.label, 1, SignalKind::Statement});
  for (auto [row, values] : llvm::zip(trace.values, statements))
    for (auto [statement, value] : llvm::zip(circuit.statements, values))
      row.push_back(APInt(1, statement.kind == tosmt::StatementKind::Cover
                                 ? value.active && value.condition
                                 : !value.active || value.condition));
}

std::string engine::replayTraces(const Prepared &prepared, Result &result) {
  if (!prepared.sequential)
    return "";
  const Sequential &seq = *prepared.sequential;
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned c = 0;
  for (auto [i, statement] : llvm::enumerate(circuit.statements)) {
    if (statement.kind != tosmt::StatementKind::Cover)
      continue;
    if (c >= result.covers.size())
      break;
    CoverResult &cover = result.covers[c++];
    if (cover.trace.values.empty())
      continue;
    std::vector<std::vector<StatementAt>> statements;
    std::vector<std::set<uint64_t>> words;
    if (!cover.reached || cover.trace.values.size() != cover.step + 1 ||
        !runTrace(seq, cover.trace, statements, nullptr, nullptr, &words) ||
        !statements.back()[i].active || !statements.back()[i].condition)
      return "the trace of cover '" + cover.label + "'";
    cover.trace.arrayWords.clear();
    for (const std::set<uint64_t> &shown : words)
      cover.trace.arrayWords.emplace_back(shown.begin(), shown.end());
    addStatementValues(circuit, cover.trace, statements);
  }
  for (AssertionResult &assertion : result.assertions) {
    if (assertion.status != Status::Fail)
      continue;
    Result one;
    one.step = assertion.step;
    one.violated = assertion.label;
    one.counterexample = std::move(assertion.counterexample);
    if (!replaySequential(seq, prepared.temporal, one))
      return "the counterexample of assertion '" + assertion.label + "'";
    assertion.counterexample = std::move(one.counterexample);
  }
  return "";
}

bool engine::replayCover(const Sequential &seq, const Trace &trace,
                         unsigned cover) {
  std::vector<std::vector<StatementAt>> statements;
  if (!runTrace(seq, trace, statements) ||
      seq.circuit.statements[cover].kind != tosmt::StatementKind::Cover)
    return false;
  const StatementAt &last = statements.back()[cover];
  return last.active && last.condition;
}

void engine::completeTrace(const Sequential &seq, Trace &trace) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned firstReg = circuit.firstRegisterPort();
  Evaluator evaluator(circuit);
  for (unsigned k = 0; k + 1 < trace.values.size(); ++k) {
    std::vector<APInt> &row = trace.values[k], &next = trace.values[k + 1];
    bool latches = seq.latches(k);
    if (latches)
      evaluator.evaluate(row, circuit.hasArrays ? ArrayRef(trace.arrays[k])
                                                : ArrayRef<ArrayContents>());
    unsigned array = 0;
    for (unsigned p = 0; p < firstReg; ++p)
      array += circuit.ports[p].isArray();
    for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
      bool isArray = circuit.ports[firstReg + i].isArray();
      // An array's row entry is a placeholder; its contents are beside.
      if (!seq.inCone[i] && isArray)
        trace.arrays[k + 1][array] =
            latches ? evaluator.nextArray(i) : trace.arrays[k][array];
      else if (!seq.inCone[i])
        next[firstReg + i] = latches ? evaluator.next(i) : row[firstReg + i];
      array += isArray;
    }
  }
}

void check::showArrayWords(Trace &trace) {
  if (trace.arrays.empty())
    return;
  std::vector<Signal> signals;
  std::vector<std::vector<APInt>> values(trace.values.size());
  unsigned array = 0;
  for (unsigned s = 0; s < trace.signals.size(); ++s) {
    const Signal &signal = trace.signals[s];
    if (!signal.indexWidth || signal.arrayIndex) {
      signals.push_back(signal);
      for (auto [row, out] : llvm::zip(trace.values, values))
        out.push_back(row[s]);
      continue;
    }
    if (array < trace.arrayWords.size())
      for (uint64_t index : trace.arrayWords[array]) {
        bool others = index == Trace::kEveryOtherWord;
        signals.push_back(
            {signal.name + "[" + (others ? "*" : std::to_string(index)) + "]",
             signal.width, signal.kind, signal.indexWidth, index});
        for (auto [k, out] : llvm::enumerate(values)) {
          const ArrayContents &contents = trace.arrays[k][array];
          out.push_back(others ? contents.fill : contents.at(index));
        }
      }
    ++array;
  }
  trace.signals = std::move(signals);
  trace.values = std::move(values);
  trace.arrays.clear();
  trace.arrayWords.clear();
}

bool engine::replay(const Prepared &prepared, Result &result) {
  if (prepared.relation)
    return replayRelation(*prepared.relation, result);
  return replaySequential(*prepared.sequential, prepared.temporal, result);
}

void engine::addPortSignals(Trace &trace, const tosmt::Circuit &circuit) {
  for (const tosmt::Port &port : circuit.ports) {
    SignalKind kind = port.kind == tosmt::PortKind::Clock   ? SignalKind::Clock
                      : port.kind == tosmt::PortKind::Input ? SignalKind::Input
                      : port.kind == tosmt::PortKind::Symbolic
                          ? SignalKind::Symbolic
                          : SignalKind::Register;
    trace.signals.push_back({port.name, port.width, kind, port.indexWidth});
  }
}
