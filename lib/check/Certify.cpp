//===- Certify.cpp - Checking proofs again before they are believed -------===//
//
// A proof is checked on the problem's encoding before any reduction: every
// register is in the state, free or at its initial value as the circuit
// says, whatever the engine folded or left out. What the engine relied on
// is part of the certificate and checked too: registers taken as constant
// must start at their value and keep it, and a simple-path constraint over
// part of the registers must range over registers that nothing else feeds.
//
// The queries are written as SMT-LIB through MLIR's exporter, from the step
// function's `smt` form, and a fresh Z3 context reads and decides the text:
// a path of its own, apart from the terms the engines build with Z3's API.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/Target/SMTLIB/ExportSMTLIB.h"
#include "llvm/ADT/StringExtras.h"

#include <z3.h>

#include <set>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

namespace {
/// Queries over copies of the step function, each in its own scope and
/// expected to be unsatisfiable.
class Script {
public:
  Script(const Sequential &seq)
      : seq(seq), circuit(seq.circuit), builder(seq.step->getContext()),
        loc(builder.getUnknownLoc()) {
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
    auto solver =
        smt::SolverOp::create(builder, loc, TypeRange(), ValueRange());
    builder.setInsertionPointToStart(&solver.getBodyRegion().emplaceBlock());
    smt::SetLogicOp::create(builder, loc, "QF_BV");
  }

  /// Opens a query named `what` (for the report of a refutation).
  void begin(std::string what) {
    smt::PushOp::create(builder, loc, 1);
    names.push_back(std::move(what));
  }
  /// Asserts `condition` and closes the query.
  void end(Value condition) {
    smt::AssertOp::create(builder, loc, condition);
    auto check = smt::CheckOp::create(builder, loc, TypeRange());
    for (Region &region : check->getRegions()) {
      OpBuilder::InsertionGuard guard(builder);
      builder.setInsertionPointToStart(&region.emplaceBlock());
      smt::YieldOp::create(builder, loc);
    }
    smt::PopOp::create(builder, loc, 1);
  }
  void require(Value fact) { smt::AssertOp::create(builder, loc, fact); }

  Value declare(unsigned width) {
    return smt::DeclareFunOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), width),
        builder.getStringAttr("v" + Twine(counter++)));
  }
  Value constant(const APInt &value) {
    return smt::BVConstantOp::create(builder, loc, value);
  }
  Value boolean(bool value) {
    return smt::BoolConstantOp::create(builder, loc, value);
  }
  Value isOne(Value bit) { return equal(bit, constant(APInt(1, 1))); }
  Value bitOf(Value value, unsigned bit) {
    return smt::ExtractOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), 1), bit,
        value);
  }
  Value negate(Value value) { return smt::NotOp::create(builder, loc, value); }
  Value both(Value a, Value b) {
    return smt::AndOp::create(builder, loc, a, b);
  }
  Value either(Value a, Value b) {
    return smt::OrOp::create(builder, loc, a, b);
  }
  Value equal(Value a, Value b) {
    return smt::EqOp::create(builder, loc, a, b);
  }
  Value differ(Value a, Value b) {
    return smt::DistinctOp::create(builder, loc, a, b);
  }

  /// Fresh symbolic values, shared by every step of one run.
  SmallVector<Value> symbolics() {
    SmallVector<Value> values;
    unsigned first = circuit.numClocks + circuit.numInputs;
    for (unsigned i = 0; i < circuit.numSymbolics; ++i)
      values.push_back(declare(circuit.ports[first + i].width));
    return values;
  }
  /// Fresh inputs for one step.
  SmallVector<Value> inputs() {
    SmallVector<Value> values;
    for (unsigned i = 0; i < circuit.numInputs; ++i)
      values.push_back(declare(circuit.ports[circuit.numClocks + i].width));
    return values;
  }
  /// One step on `registers` (the design clock low, as in every step of a
  /// design): the step's results.
  SmallVector<Value> step(ArrayRef<Value> symbolicValues,
                          ArrayRef<Value> registers,
                          std::optional<ArrayRef<Value>> inputValues = {}) {
    SmallVector<Value> args;
    for (unsigned j = 0; j < circuit.numClocks; ++j)
      args.push_back(constant(APInt(1, 0)));
    if (inputValues)
      llvm::append_range(args, *inputValues);
    else
      llvm::append_range(args, inputs());
    llvm::append_range(args, symbolicValues);
    llvm::append_range(args, registers);
    IRMapping mapping;
    func::FuncOp func = seq.step;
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
  Value condition(ArrayRef<Value> results, unsigned statement) {
    return isOne(results[seq.layout.condition[statement]]);
  }
  /// The assumptions of a step hold.
  Value assumptions(ArrayRef<Value> results) {
    Value all = boolean(true);
    for (auto [i, statement] : llvm::enumerate(circuit.statements))
      if (statement.kind == tosmt::StatementKind::Assume)
        all = both(all, condition(results, i));
    return all;
  }
  /// The certified property holds at a step.
  Value property(ArrayRef<Value> results, std::optional<unsigned> cover) {
    if (cover)
      return negate(condition(results, *cover));
    Value all = boolean(true);
    for (auto [i, statement] : llvm::enumerate(circuit.statements))
      if (statement.kind == tosmt::StatementKind::Assert)
        all = both(all, condition(results, i));
    return all;
  }

  /// Decides the queries in a fresh Z3 context: empty when every one is
  /// unsatisfiable, else the name of the first that is not.
  std::string decide(const Deadline &deadline, Race *race, bool &inconclusive) {
    std::string text;
    llvm::raw_string_ostream os(text);
    if (deadline.limited)
      os << "(set-option :timeout " << deadline.remainingMillis() << ")\n";
    if (failed(smt::exportSMTLIB(*module, os)))
      return "the queries could not be written as SMT-LIB";
    Z3_config config = Z3_mk_config();
    Z3_context ctx = Z3_mk_context(config);
    Z3_del_config(config);
    // Without a handler an error, such as an interruption by another engine
    // that settled the problem first, ends the process; here it only ends
    // the evaluation, which then has answered fewer queries.
    Z3_set_error_handler(ctx, nullptr);
    std::string output;
    {
      std::optional<Race::Interruption> interruption;
      if (race)
        interruption.emplace(*race, [ctx] { Z3_interrupt(ctx); });
      if (!race || !race->stopped())
        output = Z3_eval_smtlib2_string(ctx, text.c_str());
    }
    Z3_del_context(ctx);
    // Z3 may answer "sat" to a query it was interrupted in (by a stop or its
    // timeout): nothing it said then is believed.
    if ((race && race->stopped()) || deadline.expired()) {
      inconclusive = true;
      return "the solver was stopped before it answered every query";
    }
    SmallVector<StringRef> lines;
    StringRef(output).split(lines, '\n', -1, /*KeepEmpty=*/false);
    unsigned answered = 0;
    for (StringRef line : lines) {
      line = line.trim();
      if (line == "unsat") {
        ++answered;
        continue;
      }
      if (line == "sat" && answered < names.size())
        return "the " + names[answered] + " does not hold";
      break;
    }
    if (answered >= names.size())
      return "";
    inconclusive = true;
    return "the solver gave no answer for the " + names[answered];
  }

private:
  const Sequential &seq;
  const tosmt::Circuit &circuit;
  OpBuilder builder;
  Location loc;
  OwningOpRef<ModuleOp> module;
  std::vector<std::string> names;
  unsigned counter = 0;
};
} // namespace

// What the certificate says must fit the circuit before any query is built.
static std::string validate(const Sequential &seq, const Certificate &cert) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numRegs = circuit.numRegisters();
  unsigned firstReg = circuit.firstRegisterPort();
  if (cert.engine != "kind" && cert.engine != "pdr")
    return "unknown engine '" + cert.engine + "'";
  if (cert.registerNames.size() != numRegs)
    return "it names " + std::to_string(cert.registerNames.size()) +
           " registers, the design has " + std::to_string(numRegs);
  for (unsigned r = 0; r < numRegs; ++r)
    if (cert.registerNames[r] != circuit.ports[firstReg + r].name)
      return "register " + std::to_string(r) + " is '" +
             circuit.ports[firstReg + r].name + "' in the design, not '" +
             cert.registerNames[r] + "'";
  if (cert.cover &&
      (*cert.cover >= circuit.statements.size() ||
       circuit.statements[*cert.cover].kind != tosmt::StatementKind::Cover))
    return "statement " + std::to_string(*cert.cover) + " is not a cover";
  std::set<unsigned> constant;
  for (const auto &[r, value] : cert.constants) {
    if (r >= numRegs || !constant.insert(r).second)
      return "constant register " + std::to_string(r) +
             " is out of range or repeated";
    const std::optional<APInt> &initial = circuit.registers[r].initial;
    if (value.getBitWidth() != circuit.ports[firstReg + r].width)
      return "the constant of register '" + cert.registerNames[r] +
             "' has the wrong width";
    if (!initial || *initial != value)
      return "register '" + cert.registerNames[r] + "' does not start at " +
             llvm::toString(value, 10, false);
  }
  std::set<unsigned> path;
  for (unsigned r : cert.pathRegisters)
    if (r >= numRegs || constant.count(r) || !path.insert(r).second)
      return "path register " + std::to_string(r) +
             " is out of range, constant or repeated";
  if (cert.engine == "kind" && cert.k == 0)
    return "k is 0";
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  for (const auto &clause : cert.clauses)
    for (const Certificate::Literal &lit : clause)
      if (lit.reg >= (lit.symbolic ? circuit.numSymbolics : numRegs) ||
          lit.bit >=
              circuit.ports[(lit.symbolic ? firstSym : firstReg) + lit.reg]
                  .width)
        return "a clause names a bit that is not in the design";
  return "";
}

std::string engine::certify(const Sequential &seq, const Certificate &cert,
                            const Deadline &deadline, Race *race,
                            bool &inconclusive) {
  inconclusive = false;
  if (std::string form = everyStepForm(seq); !form.empty())
    return "the problem is not in every-step form: " + form;
  if (std::string wrong = validate(seq, cert); !wrong.empty())
    return wrong;
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numRegs = circuit.numRegisters();
  unsigned firstReg = circuit.firstRegisterPort();
  std::vector<std::optional<APInt>> fixed(numRegs);
  for (const auto &[r, value] : cert.constants)
    fixed[r] = value;
  Script script(seq);
  auto width = [&](unsigned r) { return circuit.ports[firstReg + r].width; };
  // A state with the constant registers at their values, the others free.
  auto freeState = [&] {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r)
      regs.push_back(fixed[r] ? script.constant(*fixed[r])
                              : script.declare(width(r)));
    return regs;
  };
  // A state of the initial states: every register free or at its initial
  // value, as the circuit says.
  auto initialState = [&] {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r)
      regs.push_back(circuit.registers[r].initial
                         ? script.constant(*circuit.registers[r].initial)
                         : script.declare(width(r)));
    return regs;
  };
  // The registers after a step: fresh, equal to the next values (constant
  // ones kept at their values, as the first query justifies).
  auto nextState = [&](ArrayRef<Value> results, bool keepConstants) {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r) {
      if (keepConstants && fixed[r]) {
        regs.push_back(script.constant(*fixed[r]));
        continue;
      }
      regs.push_back(script.declare(width(r)));
      script.require(script.equal(regs.back(), results[r]));
    }
    return regs;
  };

  if (!cert.constants.empty()) {
    // Started at their values (checked above), they keep them.
    script.begin("claim that the constant registers keep their values");
    SmallVector<Value> results = script.step(script.symbolics(), freeState());
    Value changes = script.boolean(false);
    for (const auto &[r, value] : cert.constants)
      changes = script.either(
          changes, script.differ(results[r], script.constant(value)));
    script.end(changes);
  }

  if (cert.engine == "kind") {
    std::set<unsigned> path(cert.pathRegisters.begin(),
                            cert.pathRegisters.end());
    bool partial =
        cert.simplePath && path.size() + cert.constants.size() < numRegs;
    if (partial) {
      // Two states that agree on the path registers (and the constants)
      // take the same next values for them and give the same statement
      // values: what the other registers hold cannot matter.
      script.begin("claim that only the path registers reach the "
                   "statements");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> a = freeState(), b;
      for (unsigned r = 0; r < numRegs; ++r)
        b.push_back(path.count(r) || fixed[r] ? a[r]
                                              : script.declare(width(r)));
      SmallVector<Value> inputs = script.inputs();
      SmallVector<Value> resultsA = script.step(symbolics, a, inputs);
      SmallVector<Value> resultsB = script.step(symbolics, b, inputs);
      Value differs = script.boolean(false);
      for (unsigned r : cert.pathRegisters)
        differs =
            script.either(differs, script.differ(resultsA[r], resultsB[r]));
      for (unsigned i = 0; i < circuit.statements.size(); ++i)
        differs = script.either(
            differs, script.differ(resultsA[seq.layout.condition[i]],
                                   resultsB[seq.layout.condition[i]]));
      script.end(differs);
    }

    // Base: no violation at steps 0..k-1 from an initial state, each step
    // under the assumptions up to it.
    {
      script.begin("base case (steps 0 to " + std::to_string(cert.k - 1) + ")");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = initialState();
      Value assumed = script.boolean(true), bad = script.boolean(false);
      for (unsigned j = 0; j < cert.k; ++j) {
        SmallVector<Value> results = script.step(symbolics, regs);
        assumed = script.both(assumed, script.assumptions(results));
        bad = script.either(bad,
                            script.both(assumed, script.negate(script.property(
                                                     results, cert.cover))));
        if (j + 1 < cert.k)
          regs = nextState(results, /*keepConstants=*/false);
      }
      script.end(bad);
    }

    // Step: k steps without a violation, the assumptions holding at steps
    // 0..k, lead to none at step k.
    {
      script.begin("step case at k = " + std::to_string(cert.k) +
                   (cert.simplePath ? " with distinct states" : ""));
      SmallVector<Value> symbolics = script.symbolics();
      std::vector<SmallVector<Value>> states{freeState()};
      Value last;
      for (unsigned j = 0; j <= cert.k; ++j) {
        SmallVector<Value> results = script.step(symbolics, states.back());
        script.require(script.assumptions(results));
        if (j == cert.k) {
          last = script.negate(script.property(results, cert.cover));
          break;
        }
        script.require(script.property(results, cert.cover));
        states.push_back(nextState(results, /*keepConstants=*/true));
      }
      if (cert.simplePath)
        for (unsigned j = 1; j < states.size(); ++j)
          for (unsigned i = 0; i < j; ++i) {
            Value apart = script.boolean(false);
            for (unsigned r : cert.pathRegisters)
              apart = script.either(apart,
                                    script.differ(states[i][r], states[j][r]));
            script.require(apart);
          }
      script.end(last);
    }
  } else {
    // An invariant: Init => Inv, Inv & C & T => Inv', Inv & C => P. The
    // symbolic values it may name are those of the run, one per query.
    auto invariant = [&](ArrayRef<Value> symbolics, ArrayRef<Value> regs) {
      Value all = script.boolean(true);
      for (const auto &clause : cert.clauses) {
        Value any = script.boolean(false);
        for (const Certificate::Literal &lit : clause) {
          Value word = lit.symbolic ? symbolics[lit.reg] : regs[lit.reg];
          any = script.either(
              any, script.equal(script.bitOf(word, lit.bit),
                                script.constant(APInt(1, lit.value))));
        }
        all = script.both(all, any);
      }
      return all;
    };
    {
      script.begin("invariant at the initial states");
      script.end(script.negate(invariant(script.symbolics(), initialState())));
    }
    {
      script.begin("invariant's induction step");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = freeState();
      SmallVector<Value> results = script.step(symbolics, regs);
      script.require(invariant(symbolics, regs));
      script.require(script.assumptions(results));
      script.end(script.negate(
          invariant(symbolics, nextState(results, /*keepConstants=*/true))));
    }
    {
      script.begin("property under the invariant");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = freeState();
      SmallVector<Value> results = script.step(symbolics, regs);
      script.require(invariant(symbolics, regs));
      script.require(script.assumptions(results));
      script.end(script.negate(script.property(results, cert.cover)));
    }
  }
  return script.decide(deadline, race, inconclusive);
}

//===----------------------------------------------------------------------===//
// The readable form
//===----------------------------------------------------------------------===//

void check::printCertificate(llvm::raw_ostream &os, StringRef problemName,
                             const Certificate &cert) {
  os << "problem " << problemName << "\n";
  if (cert.cover)
    os << "property cover " << *cert.cover << "\n";
  else
    os << "property assertions\n";
  os << "engine " << cert.engine << "\n";
  for (auto [r, name] : llvm::enumerate(cert.registerNames))
    os << "register r" << r << " " << name << "\n";
  for (const auto &[r, value] : cert.constants)
    os << "constant r" << r << " " << llvm::toString(value, 10, false) << "\n";
  if (cert.engine == "kind") {
    os << "k " << cert.k << "\n";
    os << "simple-path " << (cert.simplePath ? "yes" : "no") << "\n";
    for (unsigned r : cert.pathRegisters)
      os << "path r" << r << "\n";
  } else {
    os << "frame " << cert.frame << "\n";
    for (const auto &clause : cert.clauses) {
      os << "clause";
      for (const Certificate::Literal &lit : clause)
        os << (lit.symbolic ? " s" : " r") << lit.reg << "[" << lit.bit
           << "]=" << lit.value;
      os << "\n";
    }
  }
  os << "end\n";
}

// `rN` as a register position.
static bool parseRegister(StringRef word, unsigned &reg) {
  return word.consume_front("r") && !word.getAsInteger(10, reg);
}

FailureOr<std::vector<std::pair<std::string, Certificate>>>
check::parseCertificates(StringRef text, std::string &error) {
  std::vector<std::pair<std::string, Certificate>> result;
  std::optional<std::pair<std::string, Certificate>> open;
  SmallVector<StringRef> lines;
  text.split(lines, '\n');
  for (auto [index, rawLine] : llvm::enumerate(lines)) {
    StringRef line = rawLine.trim();
    auto bad = [&, index = index](const Twine &why) {
      error = "line " + std::to_string(index + 1) + ": " + why.str();
      return failure();
    };
    if (line.empty() || line.starts_with("#"))
      continue;
    auto [word, rest] = line.split(' ');
    rest = rest.trim();
    if (word == "problem") {
      if (open)
        return bad("'problem' before the 'end' of the one above");
      if (rest.empty())
        return bad("'problem' needs a name");
      open.emplace(rest.str(), Certificate());
      continue;
    }
    if (!open)
      return bad("'" + word + "' outside a 'problem' block");
    Certificate &cert = open->second;
    unsigned number = 0, reg = 0;
    if (word == "end") {
      result.push_back(std::move(*open));
      open.reset();
    } else if (word == "property") {
      StringRef cover = rest;
      if (rest == "assertions")
        cert.cover.reset();
      else if (cover.consume_front("cover ") &&
               !cover.trim().getAsInteger(10, number))
        cert.cover = number;
      else
        return bad("'property' takes 'assertions' or 'cover N'");
    } else if (word == "engine") {
      cert.engine = rest.str();
    } else if (word == "register") {
      auto [id, name] = rest.split(' ');
      if (!parseRegister(id, reg) || reg != cert.registerNames.size())
        return bad("registers are listed in order as 'register rN NAME'");
      cert.registerNames.push_back(name.trim().str());
    } else if (word == "constant") {
      auto [id, value] = rest.split(' ');
      APInt parsed;
      if (!parseRegister(id, reg) || value.trim().getAsInteger(10, parsed))
        return bad("'constant' takes rN and a decimal value");
      if (reg >= cert.registerNames.size())
        return bad("'constant' names a register not listed before it");
      // The width is the register's, checked against the design later.
      cert.constants.push_back(
          {reg, parsed.zextOrTrunc(std::max(1u, parsed.getActiveBits()))});
    } else if (word == "k") {
      if (rest.getAsInteger(10, cert.k))
        return bad("'k' takes a number");
    } else if (word == "simple-path") {
      if (rest != "yes" && rest != "no")
        return bad("'simple-path' takes 'yes' or 'no'");
      cert.simplePath = rest == "yes";
    } else if (word == "path") {
      if (!parseRegister(rest, reg))
        return bad("'path' takes rN");
      cert.pathRegisters.push_back(reg);
    } else if (word == "frame") {
      if (rest.getAsInteger(10, cert.frame))
        return bad("'frame' takes a number");
    } else if (word == "clause") {
      std::vector<Certificate::Literal> clause;
      SmallVector<StringRef> literals;
      rest.split(literals, ' ', -1, /*KeepEmpty=*/false);
      for (StringRef literal : literals) {
        auto [where, value] = literal.split('=');
        auto [id, bit] = where.split('[');
        Certificate::Literal lit;
        lit.symbolic = id.consume_front("s");
        if ((lit.symbolic ? id.getAsInteger(10, lit.reg)
                          : !parseRegister(id, lit.reg)) ||
            !bit.consume_back("]") || bit.getAsInteger(10, lit.bit) ||
            (value != "0" && value != "1"))
          return bad("a literal is rN[BIT]=V or sN[BIT]=V, V 0 or 1");
        lit.value = value == "1";
        clause.push_back(lit);
      }
      cert.clauses.push_back(std::move(clause));
    } else {
      return bad("unknown entry '" + word + "'");
    }
  }
  if (open) {
    error = "the last 'problem' block has no 'end'";
    return failure();
  }
  return result;
}

LogicalResult check::checkCertificate(const Problem &problem,
                                      const Options &options,
                                      const Certificate &certificate,
                                      std::string &why) {
  Options bounded = options;
  bounded.prove = false;
  tosmt::CircuitError error{problem.op->getLoc(), ""};
  Deadline deadline(options.timeoutSeconds);
  FailureOr<Prepared> prepared = prepare(problem, bounded, deadline, error);
  if (failed(prepared)) {
    why = tosmt::formatLocation(error.loc) + ": " + error.message;
    return failure();
  }
  if (!prepared->sequential) {
    why = "the problem is not sequential";
    return failure();
  }
  Certificate cert = certificate;
  // Constants are read at the width of the text; the design gives theirs.
  unsigned firstReg = prepared->sequential->circuit.firstRegisterPort();
  for (auto &[r, value] : cert.constants)
    if (r < prepared->sequential->circuit.numRegisters()) {
      unsigned width = prepared->sequential->circuit.ports[firstReg + r].width;
      if (value.getActiveBits() <= width)
        value = value.zextOrTrunc(width);
    }
  bool inconclusive = false;
  why = certify(*prepared->sequential, cert, deadline, nullptr, inconclusive);
  return success(why.empty());
}
