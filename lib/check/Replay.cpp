//===- Replay.cpp - Confirming counterexamples on the circuit -------------===//
//
// A counterexample from a solver is run again on the evaluator, which reads
// the source operations rather than their smt form: the inputs, initial
// registers and symbolic values of the trace must lead to the registers it
// shows, keep every assumption and break the reported assertion at the last
// step. Only then is it a failure.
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

static bool replaySequential(const Sequential &seq,
                             const TemporalLowering &temporal, Result &result) {
  const tosmt::Circuit &circuit = seq.circuit;
  Trace &trace = result.counterexample;
  unsigned steps = result.step + 1;
  unsigned numPorts = circuit.ports.size();
  unsigned firstReg = circuit.firstRegisterPort();
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  if (trace.values.size() != steps || trace.signals.size() != numPorts)
    return false;
  for (const std::vector<APInt> &row : trace.values) {
    if (row.size() != numPorts)
      return false;
    for (auto [port, value] : llvm::zip(circuit.ports, row))
      if (value.getBitWidth() != port.width)
        return false;
  }

  SmallVector<APInt> registers;
  for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
    const APInt &start = trace.values[0][firstReg + i];
    if (circuit.registers[i].initial && *circuit.registers[i].initial != start)
      return false;
    registers.push_back(start);
  }

  unsigned numStatements = circuit.statements.size();
  std::vector<std::vector<APInt>> statementValues(steps);
  std::vector<uint8_t> previousClock(numStatements, 0);
  Evaluator evaluator(circuit);
  SmallVector<APInt> ports;
  bool violated = false;
  std::vector<llvm::DenseMap<Value, bool>> temporalValues(steps);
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
    evaluator.evaluate(ports);
    for (const TemporalStatement &statement : temporal.statements)
      for (Value atom : statement.atoms)
        temporalValues[k][atom] = evaluator.value(atom).getBoolValue();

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
      bool isCover = statement.kind == tosmt::StatementKind::Cover;
      if (statement.kind == tosmt::StatementKind::Assume && active &&
          !condition)
        return false;
      if (statement.kind == tosmt::StatementKind::Assert && active &&
          !condition && k + 1 == steps && statement.label == result.violated)
        violated = true;
      statementValues[k].push_back(
          APInt(1, isCover ? active && condition : !active || condition));
    }
    if (seq.latch[k])
      for (unsigned i = 0; i < circuit.numRegisters(); ++i)
        registers[i] = evaluator.next(i);
  }
  if (!violated || !judgeTemporal(temporal, temporalValues, result))
    return false;
  for (const tosmt::Statement &statement : circuit.statements)
    trace.signals.push_back({statement.label, 1, SignalKind::Statement});
  for (unsigned k = 0; k < steps; ++k)
    trace.values[k].insert(trace.values[k].end(), statementValues[k].begin(),
                           statementValues[k].end());
  return true;
}

void engine::completeTrace(const Sequential &seq, Trace &trace) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned firstReg = circuit.firstRegisterPort();
  Evaluator evaluator(circuit);
  for (unsigned k = 0; k + 1 < trace.values.size(); ++k) {
    std::vector<APInt> &row = trace.values[k], &next = trace.values[k + 1];
    if (seq.latch[k])
      evaluator.evaluate(row);
    for (unsigned i = 0; i < circuit.numRegisters(); ++i)
      if (!seq.inCone[i])
        next[firstReg + i] =
            seq.latch[k] ? evaluator.next(i) : row[firstReg + i];
  }
}

bool engine::replay(const Prepared &prepared, Result &result) {
  if (prepared.relation)
    return replayRelation(*prepared.relation, result);
  return replaySequential(*prepared.sequential, prepared.temporal, result);
}
