//===- SMTLIB.cpp - Problems as SMT-LIB scripts for any solver ------------===//
//
// The script unrolls a bounded problem through the step functions, and
// MLIR's exporter writes it. Its `check-sat` commands are, at each step, one
// per cover not known to be reached and then the step's violation, each in
// its own scope; no lemmas are kept, so that every answer stands on its own
// and the answers can be read in order.
//
// The script is written one step at a time, each step an `smt.solver` of its
// own, so that a long bound never lives in memory whole and the deadline is
// looked at between steps. What a step takes from the steps before (symbolic
// values, registers, clock levels) enters it as declarations that are
// already in the script, and is left out of the step's text.
//
// A solver program's answers are its own: a violation it reports is replayed
// like any counterexample, and a cover it reports reached is asked for again
// with a model, whose run the evaluator confirms.
//
//===----------------------------------------------------------------------===//
#include "Prepared.h"
#include "check/Evaluator.h"
#include "support/Process.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/Target/SMTLIB/ExportSMTLIB.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/raw_ostream.h"

#include <cstring>
#include <unistd.h>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

namespace {
/// A term that a step takes from the steps before: a constant, or a
/// declaration already in the script.
struct Carried {
  std::string name;
  unsigned width = 1;
  std::optional<APInt> constant;
};

struct ScriptWriter {
  llvm::raw_ostream &os;
  std::vector<Query> &queries;
  const Deadline &deadline;
  /// Write the steps up to this query only, leave its scope open and ask
  /// for the model after it.
  std::optional<Query> stopAt;
  /// Room for a model of every declaration so far, twice over: what an
  /// answer to `(get-model)` may take.
  uint64_t modelBytes = 0;

  OpBuilder builder;
  Location loc;
  OwningOpRef<ModuleOp> fragment;
  /// The declarations of the fragment that are already in the script.
  SmallVector<std::string> imported;

  ScriptWriter(MLIRContext *context, llvm::raw_ostream &os,
               std::vector<Query> &queries, const Deadline &deadline)
      : os(os), queries(queries), deadline(deadline), builder(context),
        loc(UnknownLoc::get(context)) {}

  void begin() {
    fragment = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(fragment->getBody());
    auto solver =
        smt::SolverOp::create(builder, loc, TypeRange(), ValueRange());
    builder.setInsertionPointToStart(&solver.getBodyRegion().emplaceBlock());
    imported.clear();
  }

  // Writes the fragment without what the script has already: the
  // exporter's scope comment, the imported declarations (which come first)
  // and its closing reset.
  LogicalResult end() {
    smt::YieldOp::create(builder, loc);
    std::string text;
    llvm::raw_string_ostream out(text);
    LogicalResult exported = smt::exportSMTLIB(*fragment, out);
    fragment = nullptr;
    if (failed(exported))
      return failure();
    StringRef rest = text;
    auto line = [&] {
      auto [first, tail] = rest.split('\n');
      rest = tail;
      return first;
    };
    if (!line().starts_with("; solver scope"))
      return failure();
    for (const std::string &name : imported)
      if (!line().starts_with("(declare-const " + name + " "))
        return failure();
    rest = rest.rtrim();
    if (!rest.consume_back("(reset)"))
      return failure();
    os << rest;
    return success();
  }

  Value import(const Carried &term) {
    if (term.constant)
      return smt::BVConstantOp::create(builder, loc, *term.constant);
    imported.push_back(term.name);
    return smt::DeclareFunOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), term.width),
        builder.getStringAttr(term.name));
  }
  Value declare(unsigned width, const Twine &name) {
    modelBytes += 2 * (64 + uint64_t(width));
    return smt::DeclareFunOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), width),
        builder.getStringAttr(name));
  }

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
  void equate(Value a, Value b) {
    smt::AssertOp::create(builder, loc, smt::EqOp::create(builder, loc, a, b));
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

  LogicalResult relation(Relation &rel) {
    begin();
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
    return end();
  }

  LogicalResult sequential(Sequential &seq) {
    const tosmt::Circuit &circuit = seq.circuit;
    unsigned firstSym = circuit.numClocks + circuit.numInputs;
    unsigned firstReg = circuit.firstRegisterPort();
    unsigned numStatements = circuit.statements.size();
    std::vector<Carried> symbolics, registers;
    for (unsigned i = firstSym; i < firstReg; ++i)
      symbolics.push_back(
          {"sym" + std::to_string(i), circuit.ports[i].width, std::nullopt});
    for (unsigned i = 0; i < circuit.numRegisters(); ++i)
      registers.push_back({"reg" + std::to_string(firstReg + i),
                           circuit.ports[firstReg + i].width,
                           circuit.registers[i].initial});
    // The level of each clocked statement's clock at the step before.
    std::vector<std::optional<Carried>> previousClock(numStatements);
    SmallVector<Value> args, previous;
    for (unsigned k = 0; k < seq.steps; ++k) {
      if (deadline.expired())
        return failure();
      begin();
      // What the steps before made comes first; the first step makes it.
      args.clear();
      previous.assign(numStatements, Value());
      auto carried = [&](const Carried &term) {
        return k > 0 || term.constant ? import(term)
                                      : declare(term.width, term.name);
      };
      SmallVector<Value> symbolicValues, registerValues;
      for (const Carried &term : symbolics)
        symbolicValues.push_back(carried(term));
      for (const Carried &term : registers)
        registerValues.push_back(carried(term));
      for (unsigned i = 0; i < numStatements; ++i)
        if (previousClock[i])
          previous[i] = import(*previousClock[i]);
      for (unsigned j = 0; j < circuit.numClocks; ++j)
        args.push_back(bit(seq.clockLevel(k, j)));
      for (unsigned i = circuit.numClocks; i < firstSym; ++i)
        args.push_back(
            declare(circuit.ports[i].width, "in" + Twine(i) + "_" + Twine(k)));
      args.append(symbolicValues);
      args.append(registerValues);
      SmallVector<Value> results = inline_(seq.step, args);
      SmallVector<Value> active, holds;
      SmallVector<std::pair<unsigned, Value>> clocks;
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
          Value wasHigh = isOne(previous[i]), isHigh = isOne(clock);
          Value rise = both(smt::NotOp::create(builder, loc, wasHigh), isHigh);
          Value fall = both(wasHigh, smt::NotOp::create(builder, loc, isHigh));
          tosmt::Edge edge = circuit.statements[i].edge;
          active.push_back(edge == tosmt::Edge::Pos   ? rise
                           : edge == tosmt::Edge::Neg ? fall
                                                      : either(rise, fall));
        }
        clocks.push_back({i, clock});
      }
      for (unsigned i = 0; i < numStatements; ++i)
        if (circuit.statements[i].kind == tosmt::StatementKind::Assume)
          smt::AssertOp::create(
              builder, loc,
              smt::ImpliesOp::create(builder, loc, active[i], holds[i]));
      if (stopAt && stopAt->step == k && stopAt->kind == Query::Cover) {
        unsigned i = stopAt->cover;
        scoped(both(active[i], holds[i]), *stopAt, /*keepOpen=*/true);
        return end();
      }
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
      if (stopAt && stopAt->step == k) {
        scoped(violation, *stopAt, /*keepOpen=*/true);
        return end();
      }
      if (!stopAt)
        scoped(violation, {Query::Violation, k});
      if (k + 1 < seq.steps) {
        // A latched register of the cone is declared afresh and equated to
        // its next value, so that no step's terms nest the ones of the step
        // before. The others keep their first term: no statement depends on
        // it, and the trace comes from the evaluator. Clock levels go to the
        // next step the same way.
        if (seq.latches(k))
          for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
            if (seq.constant[i] || !seq.inCone[i])
              continue;
            Carried &term = registers[i];
            term = {"reg" + std::to_string(firstReg + i) + "_" +
                        std::to_string(k + 1),
                    term.width, std::nullopt};
            equate(declare(term.width, term.name), results[i]);
          }
        for (auto [i, clock] : clocks) {
          previousClock[i] =
              Carried{"clk" + std::to_string(i) + "_" + std::to_string(k), 1,
                      std::nullopt};
          equate(declare(1, previousClock[i]->name), clock);
        }
      }
      if (failed(end()))
        return failure();
    }
    return success();
  }

  LogicalResult write(Prepared &prepared) {
    if (stopAt)
      os << "(set-option :produce-models true)\n";
    os << "(set-logic QF_BV)\n";
    if (failed(prepared.relation ? relation(*prepared.relation)
                                 : sequential(*prepared.sequential)))
      return failure();
    os << (stopAt ? "(get-model)\n" : "(reset)\n");
    return success();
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

/// What a solver program said to one script.
struct Reply {
  /// Its answers to the `check-sat` commands, in order: sat, unsat or
  /// unknown.
  SmallVector<StringRef> answers;
  /// After the first answer, when a model was asked for.
  std::string model;
  /// An `(error ...)` line, which ends the answers.
  std::string error;
  process::Outcome outcome;
};

StringRef answerWord(StringRef line) {
  for (StringRef word : {"sat", "unsat", "unknown"})
    if (line == word)
      return word;
  return "";
}

// How a program that gave too few answers ended, for the message.
std::string describeEnd(const process::Outcome &outcome) {
  if (outcome.end == process::Outcome::End::Signaled)
    return " (killed by signal " + std::to_string(outcome.status) + ", " +
           strsignal(outcome.status) + ")";
  if (outcome.end == process::Outcome::End::Exited)
    return " (exit status " + std::to_string(outcome.status) + ")";
  // Stopped here, at an error it wrote.
  return "";
}

/// An open file, closed with this object.
struct FileDescriptor {
  explicit FileDescriptor(int fd) : fd(fd) {}
  FileDescriptor(FileDescriptor &&other) : fd(other.fd) { other.fd = -1; }
  FileDescriptor &operator=(FileDescriptor &&) = delete;
  ~FileDescriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  int fd;
};

struct SolverProgram {
  /// The program as the user named it, and where it is.
  std::string name, path;
  std::vector<std::string> args;
  uint64_t memoryBytes = 0;
  std::string error;

  SolverProgram(StringRef command, unsigned memoryLimitMB)
      : name(solverName(command)), memoryBytes(uint64_t(memoryLimitMB) << 20) {
    SmallVector<StringRef> words;
    command.split(words, ' ', -1, /*KeepEmpty=*/false);
    if (words.empty()) {
      error = "the solver command is empty";
      return;
    }
    llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName(words[0]);
    if (!found) {
      error = "solver program '" + name + "' not found";
      return;
    }
    path = *found;
    for (StringRef word : words)
      args.push_back(word.str());
  }

  /// Who is blamed for an answer.
  std::string who() const { return "the solver program '" + name + "'"; }

  /// The script of `prepared` (up to `stopAt`, when set) in a file without
  /// a name, which nothing can leave behind; -1 with `error` set (to
  /// nothing when the deadline passed).
  FileDescriptor writeScript(Prepared &prepared, std::optional<Query> stopAt,
                             const Deadline &deadline,
                             std::vector<Query> &queries,
                             uint64_t &modelBytes) {
    FileDescriptor file(process::anonymousFile());
    if (file.fd < 0) {
      error = "cannot create a temporary file for the solver";
      return file;
    }
    bool written;
    {
      llvm::raw_fd_ostream os(file.fd, /*shouldClose=*/false);
      ScriptWriter writer(prepared.scratch->getContext(), os, queries,
                          deadline);
      writer.stopAt = stopAt;
      written = succeeded(writer.write(prepared));
      modelBytes = writer.modelBytes;
      os.flush();
      written = written && !os.has_error();
      os.clear_error();
    }
    // The program reads it from the start.
    if (written && lseek(file.fd, 0, SEEK_SET) == 0)
      return file;
    error = deadline.expired()
                ? ""
                : "the problem could not be written as SMT-LIB for the solver";
    return FileDescriptor(-1);
  }

  /// Runs the program on `script` until it has given `wanted` answers, or,
  /// for a model, one answer and what follows up to `modelBytes`. The
  /// script is its standard input, which it is named as (`/dev/stdin`).
  /// Returns false with `error` set when it ran out of time or gave less.
  bool run(const FileDescriptor &script, size_t wanted,
           std::optional<uint64_t> modelBytes, const Deadline &deadline,
           Reply &reply) {
    // Answers are short: anything much longer is not one.
    uint64_t cap = modelBytes ? *modelBytes + (1 << 20) : wanted * 16 + 4096;
    uint64_t read = 0;
    std::string line;
    bool capped = false;
    process::Command command;
    command.program = path;
    command.args = args;
    command.args.push_back("/dev/stdin");
    command.inputFd = script.fd;
    command.memoryBytes = memoryBytes;
    command.onOutput = [&](StringRef piece) {
      while (!piece.empty()) {
        if (modelBytes && !reply.answers.empty()) {
          read += piece.size();
          reply.model += piece.str();
          capped = read > cap;
          return !capped;
        }
        auto [text, rest] = piece.split('\n');
        bool complete = text.size() < piece.size();
        read += text.size() + complete;
        line += text.str();
        if (read > cap) {
          capped = true;
          return false;
        }
        if (!complete)
          return true;
        piece = rest;
        StringRef trimmed = StringRef(line).trim();
        if (StringRef word = answerWord(trimmed); !word.empty()) {
          reply.answers.push_back(word);
        } else if (trimmed.starts_with("(error")) {
          reply.error = trimmed.str();
          return false;
        }
        line.clear();
        if (!modelBytes && reply.answers.size() == wanted)
          return false;
      }
      return true;
    };
    reply.outcome = process::run(command, deadline.point());
    using End = process::Outcome::End;
    switch (reply.outcome.end) {
    case End::NotStarted:
      error = "the solver program could not be run: " + reply.outcome.message;
      return false;
    case End::TimedOut:
      error = "the time limit was reached";
      return false;
    default:
      break;
    }
    if (capped) {
      error = who() + " wrote more than " + std::to_string(cap) +
              " bytes without the answers asked for";
      return false;
    }
    size_t needed = modelBytes ? 1 : wanted;
    if (reply.answers.size() >= needed)
      return true;
    // An error it wrote says why; otherwise how it ended does.
    StringRef firstError =
        StringRef(reply.outcome.errors).trim().split('\n').first;
    error = who() + " gave " + std::to_string(reply.answers.size()) + " of " +
            std::to_string(needed) + " answers" +
            (!reply.error.empty()
                 ? ": " + reply.error
                 : describeEnd(reply.outcome) +
                       (firstError.empty() ? "" : ": " + firstError.str()));
    return false;
  }
};
} // namespace

std::string engine::solverName(StringRef command) {
  return command.ltrim(' ').split(' ').first.str();
}

LogicalResult engine::buildScript(Prepared &prepared, llvm::raw_ostream &os,
                                  std::vector<Query> &queries,
                                  const Deadline &deadline) {
  ScriptWriter writer(prepared.scratch->getContext(), os, queries, deadline);
  return writer.write(prepared);
}

// Rebuilds the run to `step` from a solver's model: the free inputs,
// symbolic values and initial registers are the model's; the registers that
// follow are the evaluator's. `violated` gets the first assertion that the
// run breaks at `step`.
static void traceFromModel(const Sequential &seq, unsigned step,
                           const llvm::StringMap<APInt> &model, Trace &trace,
                           std::string &violated) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  unsigned firstReg = circuit.firstRegisterPort();
  auto lookup = [&](const std::string &name, unsigned width) {
    auto it = model.find(name);
    return it == model.end() ? APInt::getZero(width) : it->second;
  };
  addPortSignals(trace, circuit);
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
      if (k == step && violated.empty() &&
          statement.kind == tosmt::StatementKind::Assert && active &&
          !evaluator.condition(i))
        violated = statement.label;
    }
    trace.values.push_back(std::move(row));
    if (seq.latches(k))
      for (unsigned i = 0; i < circuit.numRegisters(); ++i)
        registers[i] = evaluator.next(i);
  }
}

static void traceFromModel(const Relation &rel,
                           const llvm::StringMap<APInt> &model, Trace &trace,
                           std::string &violated) {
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
    if (a != b && violated.empty())
      violated = "output " + std::to_string(i);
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

// Asks the program for a model of `query` alone and rebuilds its run; false
// with `why` set when it gives none.
static bool witness(SolverProgram &program, Prepared &prepared, Query query,
                    const Deadline &deadline, Trace &trace,
                    std::string &violated, std::string &why) {
  std::vector<Query> ignored;
  uint64_t modelBytes = 0;
  FileDescriptor script =
      program.writeScript(prepared, query, deadline, ignored, modelBytes);
  Reply reply;
  if (script.fd < 0 || !program.run(script, 1, modelBytes, deadline, reply)) {
    why = program.error.empty() ? "the time limit was reached" : program.error;
    return false;
  }
  if (reply.answers.front() != "sat") {
    why = program.who() + " answered sat, then " + reply.answers.front().str() +
          " to the same query";
    return false;
  }
  llvm::StringMap<APInt> model = parseModel(reply.model);
  if (prepared.sequential)
    traceFromModel(*prepared.sequential, query.step, model, trace, violated);
  else
    traceFromModel(*prepared.relation, model, trace, violated);
  return true;
}

Result engine::decideWithSolverProgram(Prepared &prepared, const Problem &,
                                       const Options &options,
                                       const Deadline &deadline) {
  Result result;
  result.status = Status::Error;
  SolverProgram program(options.solverCommand, options.memoryLimitMB);
  if (!program.error.empty()) {
    result.message = program.error;
    return result;
  }
  auto undecided = [&](const std::string &why) {
    result.status = deadline.expired() ? Status::Unknown : Status::Error;
    result.message = why.empty() ? "the time limit was reached" : why;
    return result;
  };
  std::vector<Query> queries;
  uint64_t modelBytes = 0;
  std::optional<FileDescriptor> script(program.writeScript(
      prepared, std::nullopt, deadline, queries, modelBytes));
  if (script->fd < 0)
    return undecided(program.error.empty()
                         ? "the time limit was reached while writing the "
                           "script"
                         : program.error);
  Reply reply;
  if (!program.run(*script, queries.size(), std::nullopt, deadline, reply) &&
      reply.answers.empty())
    return undecided(program.error);
  script.reset();
  ArrayRef<StringRef> said = reply.answers;

  const Sequential *seq = prepared.sequential ? &*prepared.sequential : nullptr;
  std::vector<int> coverStep(seq ? seq->circuit.statements.size() : 0, -1);
  std::optional<unsigned> failStep;
  for (unsigned q = 0; q < queries.size(); ++q) {
    if (q < said.size() && said[q] == "unknown") {
      if (failStep)
        break;
      result.status = Status::Unknown;
      result.message = program.who() + " answered unknown";
      return result;
    }
    if (q >= said.size()) {
      if (failStep)
        break;
      // A program that stops answering without a reason is broken, not
      // undecided.
      return undecided(program.error);
    }
    const Query &query = queries[q];
    if (said[q] != "sat")
      continue;
    if (query.kind == Query::Cover && coverStep[query.cover] < 0)
      coverStep[query.cover] = int(query.step);
    if (query.kind == Query::Violation && !failStep)
      failStep = query.step;
  }

  if (failStep) {
    // Ask again for the failing step alone, with the model.
    result.step = *failStep;
    // The first violation query answered sat: a shortest counterexample.
    result.shortest = true;
    std::string why;
    if (!witness(program, prepared, {Query::Violation, *failStep}, deadline,
                 result.counterexample, result.violated, why)) {
      result.status = deadline.expired() ? Status::Unknown : Status::Error;
      result.message = program.who() + " reports a violation at step " +
                       std::to_string(*failStep) +
                       " but gave no model to confirm it: " + why;
      return result;
    }
  }
  result.status = failStep ? Status::Fail : Status::Pass;
  if (!seq)
    return result;
  // A reached cover stands once the evaluator has run the program's
  // model to it.
  for (unsigned i = 0; i < seq->circuit.statements.size(); ++i) {
    const tosmt::Statement &statement = seq->circuit.statements[i];
    if (statement.kind != tosmt::StatementKind::Cover)
      continue;
    bool reached = coverStep[i] >= 0;
    Trace trace;
    if (reached) {
      std::string violated, why;
      if (!witness(program, prepared, {Query::Cover, unsigned(coverStep[i]), i},
                   deadline, trace, violated, why)) {
        if (deadline.expired() && failStep) {
          // The violation stands; the cover is left unconfirmed.
          reached = false;
        } else {
          Result undecidedCover;
          undecidedCover.status =
              deadline.expired() ? Status::Unknown : Status::Error;
          undecidedCover.message = "cover " + statement.label +
                                   " reported reached at step " +
                                   std::to_string(coverStep[i]) + ": " + why;
          return undecidedCover;
        }
      } else if (!replayCover(*seq, trace, i)) {
        Result lie;
        lie.message = program.who() + " answered sat for cover " +
                      statement.label + " at step " +
                      std::to_string(coverStep[i]) +
                      ", but its model does not replay on the circuit";
        return lie;
      }
    }
    CoverResult &cover = result.covers.emplace_back();
    cover.label = statement.label;
    cover.reached = reached;
    cover.step = unsigned(std::max(coverStep[i], 0));
    if (reached && options.cover)
      cover.trace = std::move(trace);
  }
  return result;
}
