//===- SMTLIB.cpp - Problems as SMT-LIB scripts for any solver ------------===//
//
// The script unrolls a bounded problem in `smt.solver`, through the step
// functions, and MLIR's exporter writes it. Its `check-sat` commands are, at
// each step, one per cover not known to be reached and then the step's
// violation, each in its own scope; no lemmas are kept, so that every answer
// stands on its own and the answers can be read in order.
//
//===----------------------------------------------------------------------===//
#include "Prepared.h"
#include "check/Evaluator.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/Target/SMTLIB/ExportSMTLIB.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Program.h"

#include <cmath>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

namespace {
struct ScriptBuilder {
  OpBuilder builder;
  Location loc;
  std::vector<Query> &queries;
  /// Stop after the violation query of this step, its scope left open.
  std::optional<unsigned> stopAt;

  ScriptBuilder(MLIRContext *context, std::vector<Query> &queries)
      : builder(context), loc(UnknownLoc::get(context)), queries(queries) {}

  SmallVector<Value> inline_(func::FuncOp func, ArrayRef<Value> args) {
    IRMapping mapping;
    Block &body = func.getBody().front();
    for (auto [arg, value] : llvm::zip(body.getArguments(), args))
      mapping.map(arg, value);
    SmallVector<Value> results;
    for (Operation &op : body) {
      if (auto ret = dyn_cast<func::ReturnOp>(op)) {
        for (Value value : ret.getOperands())
          results.push_back(mapping.lookup(value));
        break;
      }
      builder.clone(op, mapping);
    }
    return results;
  }
  Value declare(unsigned width, const Twine &name) {
    return smt::DeclareFunOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), width),
        builder.getStringAttr(name));
  }
  Value bit(bool value) {
    return smt::BVConstantOp::create(builder, loc, value ? 1 : 0, 1);
  }
  Value isOne(Value value) {
    return smt::EqOp::create(builder, loc, value, bit(true));
  }
  Value boolean(bool value) {
    return smt::BoolConstantOp::create(builder, loc, value);
  }
  Value both(Value a, Value b) {
    return smt::AndOp::create(builder, loc, a, b);
  }
  Value either(Value a, Value b) {
    return smt::OrOp::create(builder, loc, a, b);
  }
  void check(Query query) {
    auto op = smt::CheckOp::create(builder, loc, TypeRange());
    for (Region &region : op->getRegions()) {
      OpBuilder::InsertionGuard guard(builder);
      builder.setInsertionPointToStart(&region.emplaceBlock());
      smt::YieldOp::create(builder, loc);
    }
    queries.push_back(query);
  }
  void scoped(Value condition, Query query, bool keepOpen = false) {
    smt::PushOp::create(builder, loc, 1);
    smt::AssertOp::create(builder, loc, condition);
    check(query);
    if (!keepOpen)
      smt::PopOp::create(builder, loc, 1);
  }

  void relation(Relation &rel) {
    SmallVector<Value> inputs;
    for (auto [i, port] : llvm::enumerate(rel.first.ports))
      inputs.push_back(declare(port.width, "in" + Twine(i)));
    SmallVector<Value> first = inline_(rel.firstStep, inputs);
    SmallVector<Value> second = inline_(rel.secondStep, inputs);
    Value differ = boolean(false);
    for (auto [a, b] : llvm::zip(first, second))
      differ = either(differ, smt::DistinctOp::create(builder, loc, a, b));
    smt::AssertOp::create(builder, loc, differ);
    check({Query::Violation, 0});
  }

  void sequential(Sequential &seq) {
    const tosmt::Circuit &circuit = seq.circuit;
    unsigned firstSym = circuit.numClocks + circuit.numInputs;
    unsigned firstReg = circuit.firstRegisterPort();
    SmallVector<Value> symbolics, registers, args, previousClock;
    for (unsigned i = firstSym; i < firstReg; ++i)
      symbolics.push_back(declare(circuit.ports[i].width, "sym" + Twine(i)));
    for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
      const tosmt::Register &reg = circuit.registers[i];
      registers.push_back(
          reg.initial
              ? Value(smt::BVConstantOp::create(builder, loc, *reg.initial))
              : declare(circuit.ports[firstReg + i].width,
                        "reg" + Twine(firstReg + i)));
    }
    unsigned numStatements = circuit.statements.size();
    previousClock.resize(numStatements);
    for (unsigned k = 0; k < seq.steps; ++k) {
      args.clear();
      for (unsigned j = 0; j < circuit.numClocks; ++j)
        args.push_back(bit(seq.clockLevel(k, j)));
      for (unsigned i = circuit.numClocks; i < firstSym; ++i)
        args.push_back(
            declare(circuit.ports[i].width, "in" + Twine(i) + "_" + Twine(k)));
      args.append(symbolics);
      args.append(registers);
      SmallVector<Value> results = inline_(seq.step, args);
      SmallVector<Value> active, holds;
      for (unsigned i = 0; i < numStatements; ++i) {
        holds.push_back(isOne(results[seq.layout.condition[i]]));
        int clockResult = seq.layout.clock[i];
        if (seq.everyStep(i) || clockResult < 0) {
          active.push_back(boolean(true));
          continue;
        }
        Value clock = results[clockResult];
        if (k == 0) {
          active.push_back(boolean(false));
        } else {
          Value wasHigh = isOne(previousClock[i]), isHigh = isOne(clock);
          Value rise = both(smt::NotOp::create(builder, loc, wasHigh), isHigh);
          Value fall = both(wasHigh, smt::NotOp::create(builder, loc, isHigh));
          tosmt::Edge edge = circuit.statements[i].edge;
          active.push_back(edge == tosmt::Edge::Pos   ? rise
                           : edge == tosmt::Edge::Neg ? fall
                                                      : either(rise, fall));
        }
        previousClock[i] = clock;
      }
      for (unsigned i = 0; i < numStatements; ++i)
        if (circuit.statements[i].kind == tosmt::StatementKind::Assume)
          smt::AssertOp::create(
              builder, loc,
              smt::ImpliesOp::create(builder, loc, active[i], holds[i]));
      if (!stopAt)
        for (unsigned i = 0; i < numStatements; ++i)
          if (circuit.statements[i].kind == tosmt::StatementKind::Cover)
            scoped(both(active[i], holds[i]), {Query::Cover, k, i});
      Value violation = boolean(false);
      for (unsigned i = 0; i < numStatements; ++i)
        if (circuit.statements[i].kind == tosmt::StatementKind::Assert)
          violation = either(
              violation,
              both(active[i], smt::NotOp::create(builder, loc, holds[i])));
      if (stopAt && *stopAt == k) {
        scoped(violation, {Query::Violation, k}, /*keepOpen=*/true);
        return;
      }
      if (!stopAt)
        scoped(violation, {Query::Violation, k});
      // A latched register of the cone is declared afresh and equated to
      // its next value, so that no step's terms nest the ones of the step
      // before. The others keep their first term: no statement depends on
      // it, and the trace comes from the evaluator.
      if (seq.latch[k])
        for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
          if (seq.constant[i] || !seq.inCone[i])
            continue;
          registers[i] =
              declare(circuit.ports[firstReg + i].width,
                      "reg" + Twine(firstReg + i) + "_" + Twine(k + 1));
          smt::AssertOp::create(
              builder, loc,
              smt::EqOp::create(builder, loc, registers[i], results[i]));
        }
    }
  }

  LogicalResult emit(Prepared &prepared, llvm::raw_ostream &os) {
    OwningOpRef<ModuleOp> script = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(script->getBody());
    auto solver =
        smt::SolverOp::create(builder, loc, TypeRange(), ValueRange());
    builder.setInsertionPointToStart(&solver.getBodyRegion().emplaceBlock());
    smt::SetLogicOp::create(builder, loc, "QF_BV");
    if (prepared.relation)
      relation(*prepared.relation);
    else
      sequential(*prepared.sequential);
    smt::YieldOp::create(builder, loc);
    return smt::exportSMTLIB(*script, os);
  }
};

// The `(define-fun NAME () (_ BitVec W) VALUE)` entries of a model.
llvm::StringMap<APInt> parseModel(StringRef text) {
  llvm::StringMap<APInt> values;
  while (true) {
    size_t at = text.find("(define-fun ");
    if (at == StringRef::npos)
      break;
    text = text.drop_front(at + strlen("(define-fun "));
    StringRef name = text.take_until([](char c) { return c == ' '; });
    StringRef rest = text.drop_front(name.size()).ltrim();
    name = name.trim('|');
    if (!rest.consume_front("()"))
      continue;
    rest = rest.ltrim();
    unsigned width = 0;
    if (!rest.consume_front("(_ BitVec ") || rest.consumeInteger(10, width) ||
        !rest.consume_front(")") || width == 0 || width > tosmt::kMaxWidth)
      continue;
    rest = rest.ltrim();
    APInt value;
    if (rest.consume_front("#b")) {
      StringRef digits =
          rest.take_while([](char c) { return c == '0' || c == '1'; });
      if (digits.empty() || digits.getAsInteger(2, value))
        continue;
    } else if (rest.consume_front("#x")) {
      StringRef digits = rest.take_while(llvm::isHexDigit);
      if (digits.empty() || digits.getAsInteger(16, value))
        continue;
    } else if (rest.consume_front("(_ bv")) {
      StringRef digits = rest.take_while(llvm::isDigit);
      if (digits.empty() || digits.getAsInteger(10, value))
        continue;
    } else {
      continue;
    }
    if (value.getActiveBits() > width)
      continue;
    values[name] = value.zextOrTrunc(width);
  }
  return values;
}

struct SolverProgram {
  std::string path;
  SmallVector<std::string> args;
  std::string error;
  /// Of the latest run.
  int exitCode = 0;
  std::string firstError;

  explicit SolverProgram(StringRef command) {
    SmallVector<StringRef> words;
    command.split(words, ' ', -1, /*KeepEmpty=*/false);
    if (words.empty()) {
      error = "the solver command is empty";
      return;
    }
    llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName(words[0]);
    if (!found) {
      error = "solver program '" + words[0].str() + "' not found";
      return;
    }
    path = *found;
    for (StringRef word : words)
      args.push_back(word.str());
  }

  // Runs the program on `script`; its standard output, or nullopt with
  // `error` set.
  std::optional<std::string> run(StringRef script, const Deadline &deadline) {
    SmallString<128> in, out, err;
    if (llvm::sys::fs::createTemporaryFile("orvane-check", "smt2", in) ||
        llvm::sys::fs::createTemporaryFile("orvane-check", "out", out) ||
        llvm::sys::fs::createTemporaryFile("orvane-check", "err", err)) {
      error = "cannot create a temporary file for the solver";
      return std::nullopt;
    }
    llvm::scope_exit cleanup([&] {
      llvm::sys::fs::remove(in);
      llvm::sys::fs::remove(out);
      llvm::sys::fs::remove(err);
    });
    {
      std::error_code ec;
      llvm::raw_fd_ostream os(in, ec);
      if (ec) {
        error = "cannot write the solver script: " + ec.message();
        return std::nullopt;
      }
      os << script;
    }
    SmallVector<StringRef> argv;
    for (const std::string &arg : args)
      argv.push_back(arg);
    argv.push_back(in);
    std::optional<StringRef> redirects[] = {StringRef(""), StringRef(out),
                                            StringRef(err)};
    unsigned wait = 0;
    if (deadline.limited)
      wait = std::max(1u,
                      unsigned(std::ceil(deadline.remainingMillis() / 1000.0)));
    std::string message;
    int code = llvm::sys::ExecuteAndWait(path, argv, std::nullopt, redirects,
                                         wait, 0, &message);
    if (code == -2) {
      error = deadline.expired() ? "the time limit was reached"
                                 : "the solver program crashed: " + message;
      return std::nullopt;
    }
    if (code == -1) {
      error = "the solver program could not be run: " + message;
      return std::nullopt;
    }
    auto buffer = llvm::MemoryBuffer::getFile(out);
    if (!buffer) {
      error = "cannot read the solver's answers";
      return std::nullopt;
    }
    exitCode = code;
    firstError.clear();
    for (StringRef file : {StringRef(err), StringRef(out)})
      if (auto text = llvm::MemoryBuffer::getFile(file);
          text && firstError.empty())
        firstError = (*text)->getBuffer().trim().split('\n').first.str();
    return (*buffer)->getBuffer().str();
  }
};
} // namespace

LogicalResult engine::buildScript(Prepared &prepared, llvm::raw_ostream &os,
                                  std::vector<Query> &queries) {
  ScriptBuilder builder(prepared.scratch->getContext(), queries);
  return builder.emit(prepared, os);
}

// The answers of the solver, in order: sat, unsat or unknown. Anything else
// (an error) ends the list.
static SmallVector<StringRef> answers(StringRef output, std::string &error) {
  SmallVector<StringRef> lines, result;
  output.split(lines, '\n');
  for (StringRef line : lines) {
    line = line.trim();
    if (line == "sat" || line == "unsat" || line == "unknown") {
      result.push_back(line);
    } else if (line.starts_with("(error")) {
      error = line.str();
      break;
    }
  }
  return result;
}

// Rebuilds the trace of a violation at `step` from a solver's model: the
// free inputs, symbolic values and initial registers are the model's; the
// registers that follow are the evaluator's.
static void traceFromModel(const Sequential &seq, unsigned step,
                           const llvm::StringMap<APInt> &model,
                           Result &result) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  unsigned firstReg = circuit.firstRegisterPort();
  auto lookup = [&](const std::string &name, unsigned width) {
    auto it = model.find(name);
    return it == model.end() ? APInt::getZero(width) : it->second;
  };
  Trace &trace = result.counterexample;
  for (const tosmt::Port &port : circuit.ports) {
    SignalKind kind = port.kind == tosmt::PortKind::Clock   ? SignalKind::Clock
                      : port.kind == tosmt::PortKind::Input ? SignalKind::Input
                      : port.kind == tosmt::PortKind::Symbolic
                          ? SignalKind::Symbolic
                          : SignalKind::Register;
    trace.signals.push_back({port.name, port.width, kind});
  }
  SmallVector<APInt> registers;
  for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
    unsigned width = circuit.ports[firstReg + i].width;
    registers.push_back(
        circuit.registers[i].initial
            ? *circuit.registers[i].initial
            : lookup("reg" + std::to_string(firstReg + i), width));
  }
  Evaluator evaluator(circuit);
  std::vector<uint8_t> previousClock(circuit.statements.size(), 0);
  for (unsigned k = 0; k <= step; ++k) {
    std::vector<APInt> row;
    for (unsigned j = 0; j < circuit.numClocks; ++j)
      row.push_back(APInt(1, seq.clockLevel(k, j)));
    for (unsigned i = circuit.numClocks; i < firstSym; ++i)
      row.push_back(lookup("in" + std::to_string(i) + "_" + std::to_string(k),
                           circuit.ports[i].width));
    for (unsigned i = firstSym; i < firstReg; ++i)
      row.push_back(lookup("sym" + std::to_string(i), circuit.ports[i].width));
    row.insert(row.end(), registers.begin(), registers.end());
    evaluator.evaluate(row);
    for (unsigned i = 0; i < circuit.statements.size(); ++i) {
      const tosmt::Statement &statement = circuit.statements[i];
      bool active = true;
      if (!seq.everyStep(i) && statement.clock) {
        bool clock = evaluator.clock(i), prev = previousClock[i];
        active =
            k > 0 && (statement.edge == tosmt::Edge::Pos   ? !prev && clock
                      : statement.edge == tosmt::Edge::Neg ? prev && !clock
                                                           : prev != clock);
        previousClock[i] = clock;
      }
      if (k == step && result.violated.empty() &&
          statement.kind == tosmt::StatementKind::Assert && active &&
          !evaluator.condition(i))
        result.violated = statement.label;
    }
    trace.values.push_back(std::move(row));
    if (seq.latch[k])
      for (unsigned i = 0; i < circuit.numRegisters(); ++i)
        registers[i] = evaluator.next(i);
  }
}

static void traceFromModel(const Relation &rel,
                           const llvm::StringMap<APInt> &model,
                           Result &result) {
  Trace &trace = result.counterexample;
  trace.values.emplace_back();
  std::vector<APInt> &row = trace.values[0];
  for (auto [i, port] : llvm::enumerate(rel.first.ports)) {
    auto it = model.find("in" + std::to_string(i));
    trace.signals.push_back({port.name, port.width, SignalKind::Input});
    row.push_back(it == model.end() ? APInt::getZero(port.width) : it->second);
  }
  Evaluator first(rel.first), second(rel.second);
  first.evaluate(row);
  second.evaluate(row);
  for (unsigned i = 0; i < rel.first.outputs.size(); ++i) {
    const APInt &a = first.output(i), &b = second.output(i);
    if (a != b && result.violated.empty())
      result.violated = "output " + std::to_string(i);
    trace.signals.push_back(
        {"first." + std::to_string(i), a.getBitWidth(), SignalKind::Output});
    trace.signals.push_back(
        {"second." + std::to_string(i), b.getBitWidth(), SignalKind::Output});
  }
  for (unsigned i = 0; i < rel.first.outputs.size(); ++i) {
    row.push_back(first.output(i));
    row.push_back(second.output(i));
  }
}

Result engine::decideWithSolverProgram(Prepared &prepared, const Problem &,
                                       const Options &options,
                                       const Deadline &deadline) {
  Result result;
  result.status = Status::Error;
  SolverProgram program(options.solverCommand);
  if (!program.error.empty()) {
    result.message = program.error;
    return result;
  }
  std::vector<Query> queries;
  std::string script;
  {
    llvm::raw_string_ostream os(script);
    if (failed(buildScript(prepared, os, queries))) {
      result.message = "the problem could not be written as SMT-LIB";
      return result;
    }
  }
  std::optional<std::string> output = program.run(script, deadline);
  if (!output) {
    result.status = deadline.expired() ? Status::Unknown : Status::Error;
    result.message = program.error;
    return result;
  }
  std::string error;
  SmallVector<StringRef> said = answers(*output, error);

  const Sequential *seq = prepared.sequential ? &*prepared.sequential : nullptr;
  std::vector<int> coverStep(seq ? seq->circuit.statements.size() : 0, -1);
  std::optional<unsigned> failStep;
  for (unsigned q = 0; q < queries.size(); ++q) {
    if (q < said.size() && said[q] == "unknown") {
      if (failStep)
        break;
      result.status = Status::Unknown;
      result.message = "the solver program answered unknown";
      return result;
    }
    if (q >= said.size()) {
      if (failStep)
        break;
      // A program that stops answering without a reason is broken, not
      // undecided.
      result.status = Status::Error;
      result.message =
          "the solver program gave " + std::to_string(said.size()) + " of " +
          std::to_string(queries.size()) + " answers (exit status " +
          std::to_string(program.exitCode) + ")" +
          (!error.empty()                ? ": " + error
           : !program.firstError.empty() ? ": " + program.firstError
                                         : "");
      return result;
    }
    const Query &query = queries[q];
    if (said[q] != "sat")
      continue;
    if (query.kind == Query::Cover && coverStep[query.cover] < 0)
      coverStep[query.cover] = int(query.step);
    if (query.kind == Query::Violation && !failStep)
      failStep = query.step;
  }
  if (seq)
    for (unsigned i = 0; i < seq->circuit.statements.size(); ++i)
      if (seq->circuit.statements[i].kind == tosmt::StatementKind::Cover)
        result.covers.push_back({seq->circuit.statements[i].label,
                                 coverStep[i] >= 0,
                                 unsigned(std::max(coverStep[i], 0))});
  if (!failStep) {
    result.status = Status::Pass;
    return result;
  }
  result.step = *failStep;
  // The first violation query answered sat: a shortest counterexample.
  result.shortest = true;
  // Ask again for the failing step alone, with the model.
  std::vector<Query> ignored;
  std::string again;
  {
    llvm::raw_string_ostream os(again);
    ScriptBuilder builder(prepared.scratch->getContext(), ignored);
    builder.stopAt = *failStep;
    if (failed(builder.emit(prepared, os))) {
      result.message = "the problem could not be written as SMT-LIB";
      return result;
    }
  }
  StringRef body = StringRef(again).rtrim();
  body.consume_back("(reset)");
  std::optional<std::string> modelText = program.run(
      "(set-option :produce-models true)\n" + body.str() + "\n(get-model)\n",
      deadline);
  if (!modelText) {
    result.message = "the solver program reports a violation at step " +
                     std::to_string(*failStep) +
                     " but gave no model to confirm it: " + program.error;
    return result;
  }
  llvm::StringMap<APInt> model = parseModel(*modelText);
  if (seq)
    traceFromModel(*seq, *failStep, model, result);
  else
    traceFromModel(*prepared.relation, model, result);
  result.status = Status::Fail;
  return result;
}
