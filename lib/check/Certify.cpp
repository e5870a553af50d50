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
// Each query is built, written and decided before the next is built, so
// that only one lives in memory, and the building keeps to the deadline and
// the memory limit as the checker's runs do: a certificate comes from a
// file and may ask for anything.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"
#include "Z3Step.h"
#include "support/Process.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/Target/SMTLIB/ExportSMTLIB.h"
#include "llvm/ADT/StringExtras.h"

#include <z3.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

namespace {
/// Queries over copies of the step function, each in its own scope and
/// expected to be unsatisfiable, each decided as soon as it is built.
class Script {
public:
  Script(const Sequential &seq, const Deadline &deadline, Race *race,
         unsigned memoryLimitMB)
      : seq(seq), circuit(seq.circuit), deadline(deadline), race(race),
        memoryLimitMB(memoryLimitMB), builder(seq.step->getContext()),
        loc(builder.getUnknownLoc()) {
    Z3_config config = Z3_mk_config();
    {
      // Past the limit Z3 would make no context at all.
      MemoryLimitLifted lifted;
      ctx = Z3_mk_context(config);
    }
    Z3_del_config(config);
    // Without a handler an error, such as an interruption by another engine
    // that settled the problem first, ends the process; here it only ends
    // the evaluation, which then has answered fewer queries.
    Z3_set_error_handler(ctx, nullptr);
    if (race)
      interruption.emplace(*race, [this] { Z3_interrupt(ctx); });
  }
  ~Script() {
    interruption.reset();
    if (ctx)
      Z3_del_context(ctx);
  }
  Script(const Script &) = delete;
  Script &operator=(const Script &) = delete;

  /// Opens a query named `what` (for the report of a refutation).
  void begin(std::string what) {
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
    auto solver =
        smt::SolverOp::create(builder, loc, TypeRange(), ValueRange());
    builder.setInsertionPointToStart(&solver.getBodyRegion().emplaceBlock());
    // Z3 reads constant arrays in any logic, but decides them in QF_ABV
    // only incompletely.
    smt::SetLogicOp::create(builder, loc, circuit.hasArrays ? "ALL" : "QF_BV");
    smt::PushOp::create(builder, loc, 1);
    name = std::move(what);
  }
  /// Asserts `condition`, closes the query and decides it. False when the
  /// check is over: the query holds not, or could not be decided.
  bool end(Value condition) {
    if (overrun())
      return false;
    smt::AssertOp::create(builder, loc, condition);
    auto check = smt::CheckOp::create(builder, loc, TypeRange());
    for (Region &region : check->getRegions()) {
      OpBuilder::InsertionGuard guard(builder);
      builder.setInsertionPointToStart(&region.emplaceBlock());
      smt::YieldOp::create(builder, loc);
    }
    smt::PopOp::create(builder, loc, 1);
    return decide();
  }
  void require(Value fact) { smt::AssertOp::create(builder, loc, fact); }

  /// Whether the building should stop: the deadline passed, the race
  /// stopped or the process is past its memory limit. Cheap enough to ask
  /// once per step or clause.
  bool overrun() {
    if (!verdict.empty())
      return true;
    if ((race && race->stopped()) || deadline.expired()) {
      stopWith(stopReason());
      return true;
    }
    if (memoryLimitMB && ++polls % 64 == 0 &&
        process::memoryInUse().resident >> 20 > memoryLimitMB) {
      stopWith("the memory limit of " + std::to_string(memoryLimitMB) +
               " MB was reached");
      return true;
    }
    return false;
  }
  std::string stopReason() const {
    if (race && race->stopped())
      return "the solver was stopped before it answered every query";
    return "the time limit was reached";
  }
  /// Ends the check undecided.
  void stopWith(std::string why) {
    if (!verdict.empty())
      return;
    verdict = std::move(why);
    inconclusive = true;
    module = nullptr;
  }
  /// Empty when every query was unsatisfiable; else why the check failed.
  const std::string &result() const { return verdict; }
  bool undecided() const { return inconclusive; }

  Value declare(unsigned width) {
    return smt::DeclareFunOp::create(
        builder, loc, smt::BitVectorType::get(builder.getContext(), width),
        builder.getStringAttr("v" + Twine(counter++)));
  }
  /// A fresh value of a port's type.
  Value declare(const tosmt::Port &port) {
    if (!port.isArray())
      return declare(port.width);
    MLIRContext *context = builder.getContext();
    return smt::DeclareFunOp::create(
        builder, loc,
        smt::ArrayType::get(context,
                            smt::BitVectorType::get(context, port.indexWidth),
                            smt::BitVectorType::get(context, port.width)),
        builder.getStringAttr("v" + Twine(counter++)));
  }
  /// The element of `array` at `index`.
  Value element(Value array, unsigned indexWidth, uint64_t index) {
    return smt::ArraySelectOp::create(builder, loc, array,
                                      constant(APInt(indexWidth, index)));
  }
  /// A register's initial value: for an array, the literal at every index.
  Value initial(const tosmt::Port &port, const APInt &value) {
    Value element = constant(value);
    if (!port.isArray())
      return element;
    return smt::ArrayBroadcastOp::create(
        builder, loc,
        smt::ArrayType::get(
            builder.getContext(),
            smt::BitVectorType::get(builder.getContext(), port.indexWidth),
            element.getType()),
        element);
  }
  Value declareBool() {
    return smt::DeclareFunOp::create(
        builder, loc, smt::BoolType::get(builder.getContext()),
        builder.getStringAttr("b" + Twine(counter++)));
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
  /// The disjunction of `values`, false when there are none.
  Value any(ArrayRef<Value> values) {
    if (values.empty())
      return boolean(false);
    if (values.size() == 1)
      return values.front();
    return smt::OrOp::create(builder, loc, values);
  }
  /// The conjunction of `values`, true when there are none.
  Value all(ArrayRef<Value> values) {
    if (values.empty())
      return boolean(true);
    if (values.size() == 1)
      return values.front();
    return smt::AndOp::create(builder, loc, values);
  }
  Value equal(Value a, Value b) {
    return smt::EqOp::create(builder, loc, a, b);
  }
  Value differ(Value a, Value b) {
    return smt::DistinctOp::create(builder, loc, a, b);
  }
  /// The values pairwise different (at least two of them).
  Value allDifferent(ArrayRef<Value> values) {
    return smt::DistinctOp::create(builder, loc, values);
  }
  Value concat(Value high, Value low) {
    return smt::ConcatOp::create(builder, loc, high, low);
  }
  /// Fresh symbolic values, shared by every step of one run.
  SmallVector<Value> symbolics() {
    SmallVector<Value> values;
    unsigned first = circuit.numClocks + circuit.numInputs;
    for (unsigned i = 0; i < circuit.numSymbolics; ++i)
      values.push_back(declare(circuit.ports[first + i]));
    return values;
  }
  /// Fresh inputs for one step.
  SmallVector<Value> inputs() {
    SmallVector<Value> values;
    for (unsigned i = 0; i < circuit.numInputs; ++i)
      values.push_back(declare(circuit.ports[circuit.numClocks + i]));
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
  Value property(ArrayRef<Value> results, const Certificate &cert) {
    if (cert.cover)
      return negate(condition(results, *cert.cover));
    if (cert.assertion)
      return condition(results, *cert.assertion);
    Value all = boolean(true);
    for (auto [i, statement] : llvm::enumerate(circuit.statements))
      if (statement.kind == tosmt::StatementKind::Assert)
        all = both(all, condition(results, i));
    return all;
  }

private:
  /// One evaluation on a thread of its own, which may outlive the check.
  struct Evaluation {
    std::mutex mutex;
    std::condition_variable changed;
    std::string text, output;
    Z3_context ctx;
    bool done = false, abandoned = false;
  };

  // Z3's own timeout bounds its search, but not all that comes before it
  // in a large query (a 23 MB base case went on 8 s past it, interrupted
  // or not). Within a race an interruption is the engines' way to stop;
  // alone, a check that passes its deadline leaves Z3 to finish on its own
  // thread, which frees the context, and reports the time limit.
  std::string evaluate(std::string text) {
    if (!deadline.limited || race)
      return Z3_eval_smtlib2_string(ctx, text.c_str());
    auto evaluation = std::make_shared<Evaluation>();
    evaluation->text = std::move(text);
    evaluation->ctx = ctx;
    std::thread([evaluation] {
      std::string output =
          Z3_eval_smtlib2_string(evaluation->ctx, evaluation->text.c_str());
      std::lock_guard<std::mutex> lock(evaluation->mutex);
      evaluation->output = std::move(output);
      evaluation->done = true;
      if (evaluation->abandoned)
        Z3_del_context(evaluation->ctx);
      evaluation->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(evaluation->mutex);
    // A moment past the deadline, for Z3's own timeout to answer.
    if (evaluation->changed.wait_until(
            lock, deadline.end + std::chrono::milliseconds(200),
            [&] { return evaluation->done; }))
      return std::move(evaluation->output);
    evaluation->abandoned = true;
    ctx = nullptr;
    return "";
  }

  // Writes the query, frees it and has Z3 decide the text.
  bool decide() {
    std::string text;
    llvm::raw_string_ostream os(text);
    if (deadline.limited)
      os << "(set-option :timeout " << deadline.remainingMillis() << ")\n";
    LogicalResult written = smt::exportSMTLIB(*module, os);
    module = nullptr;
    if (failed(written)) {
      verdict = "the queries could not be written as SMT-LIB";
      return false;
    }
    std::string output;
    if (!race || !race->stopped())
      output = evaluate(std::move(text));
    // Z3 may answer "sat" to a query it was interrupted in (by a stop or its
    // timeout): nothing it said then is believed.
    if ((race && race->stopped()) || deadline.expired()) {
      stopWith(stopReason());
      return false;
    }
    StringRef answer = StringRef(output).trim();
    if (answer == "unsat")
      return true;
    if (answer == "sat") {
      verdict = "the " + name + " does not hold";
      return false;
    }
    if (answer.contains("memory"))
      stopWith(memoryLimitMB
                   ? "the memory limit of " + std::to_string(memoryLimitMB) +
                         " MB was reached"
                   : "the solver ran out of memory");
    else
      stopWith("the solver gave no answer for the " + name);
    return false;
  }

  const Sequential &seq;
  const tosmt::Circuit &circuit;
  const Deadline &deadline;
  Race *race;
  unsigned memoryLimitMB;
  OpBuilder builder;
  Location loc;
  OwningOpRef<ModuleOp> module;
  std::string name, verdict;
  bool inconclusive = false;
  unsigned counter = 0, polls = 0;
  Z3_context ctx;
  std::optional<Race::Interruption> interruption;
};
} // namespace

// What the certificate says must fit the circuit before any query is built.
static std::string validate(const Sequential &seq, const Certificate &cert) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numRegs = circuit.numRegisters();
  unsigned firstReg = circuit.firstRegisterPort();
  if (cert.engine != "kind" && cert.engine != "pdr")
    return "unknown engine " + quoteExcerpt(cert.engine);
  if (cert.registerNames.size() != numRegs)
    return "it names " + std::to_string(cert.registerNames.size()) +
           " registers, the design has " + std::to_string(numRegs);
  for (unsigned r = 0; r < numRegs; ++r)
    if (cert.registerNames[r] != circuit.ports[firstReg + r].name)
      return "register " + std::to_string(r) + " is " +
             quoteExcerpt(circuit.ports[firstReg + r].name) +
             " in the design, not " + quoteExcerpt(cert.registerNames[r]);
  if (cert.cover &&
      (*cert.cover >= circuit.statements.size() ||
       circuit.statements[*cert.cover].kind != tosmt::StatementKind::Cover))
    return "statement " + std::to_string(*cert.cover) + " is not a cover";
  if (cert.assertion &&
      (cert.cover || *cert.assertion >= circuit.statements.size() ||
       circuit.statements[*cert.assertion].kind !=
           tosmt::StatementKind::Assert))
    return "statement " + std::to_string(*cert.assertion) +
           " is not an assertion";
  std::set<unsigned> constant;
  for (const auto &[r, value] : cert.constants) {
    if (r >= numRegs || !constant.insert(r).second)
      return "constant register " + std::to_string(r) +
             " is out of range or repeated";
    const std::optional<APInt> &initial = circuit.registers[r].initial;
    // An array's constant is the element at every index, as its initial
    // value is.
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
  if (cert.engine == "kind" && cert.k > kMaxSteps)
    return "k " + std::to_string(cert.k) +
           " is beyond any the engines reach (" + std::to_string(kMaxSteps) +
           ")";
  unsigned firstSym = circuit.numClocks + circuit.numInputs;
  for (const auto &clause : cert.clauses)
    for (const Certificate::Literal &lit : clause) {
      if (lit.reg >= (lit.symbolic ? circuit.numSymbolics : numRegs))
        return "a clause names a bit that is not in the design";
      const tosmt::Port &port =
          circuit.ports[(lit.symbolic ? firstSym : firstReg) + lit.reg];
      if (lit.bit >= port.width || lit.array != port.isArray() ||
          (port.isArray()
               ? port.indexWidth < 64 && (lit.word >> port.indexWidth) != 0
               : lit.word != 0))
        return "a clause names a bit that is not in the design";
    }
  return "";
}

// Bytes an operation of a query takes at the least, for the estimate below
// which a k-induction certificate is refused before it is built.
constexpr uint64_t kBytesPerOp = 64;

// Unrolled k + 1 times, the step function of `seq` would take more memory
// than the limit allows: a `k` beyond reason, refused before the building
// starts. Empty when it may fit.
static std::string unrollBeyondLimit(const Sequential &seq, unsigned k,
                                     unsigned memoryLimitMB) {
  if (!memoryLimitMB)
    return "";
  func::FuncOp step = seq.step;
  uint64_t perStep = step.getBody().front().getOperations().size() +
                     2 * uint64_t(seq.circuit.numRegisters()) +
                     2 * uint64_t(seq.circuit.statements.size());
  uint64_t bytes = (uint64_t(k) + 1) * perStep * kBytesPerOp;
  if (bytes >> 20 <= memoryLimitMB)
    return "";
  return "k " + std::to_string(k) + " unrolls the step function " +
         std::to_string(uint64_t(k) + 1) + " times, at least " +
         std::to_string(bytes >> 20) + " MB, beyond the memory limit of " +
         std::to_string(memoryLimitMB) + " MB";
}

// The clauses as a set: each clause's literals sorted and without repeats,
// clauses that always hold (a bit at 0 or at 1) dropped, and each clause
// once. The conjunction is the same; a certificate that repeats itself
// costs no more than what it says.
static std::vector<std::vector<Certificate::Literal>>
distinctClauses(const std::vector<std::vector<Certificate::Literal>> &clauses) {
  auto key = [](const Certificate::Literal &lit) {
    return std::make_tuple(lit.symbolic, lit.reg, lit.word, lit.bit, lit.value);
  };
  auto less = [&](const Certificate::Literal &a,
                  const Certificate::Literal &b) { return key(a) < key(b); };
  auto same = [&](const Certificate::Literal &a,
                  const Certificate::Literal &b) { return key(a) == key(b); };
  std::vector<std::vector<Certificate::Literal>> result;
  std::set<std::vector<decltype(key(Certificate::Literal()))>> seen;
  for (const auto &clause : clauses) {
    std::vector<Certificate::Literal> sorted = clause;
    llvm::sort(sorted, less);
    sorted.erase(std::unique(sorted.begin(), sorted.end(), same), sorted.end());
    bool always = false;
    for (size_t i = 1; i < sorted.size() && !always; ++i)
      always = sorted[i - 1].symbolic == sorted[i].symbolic &&
               sorted[i - 1].reg == sorted[i].reg &&
               sorted[i - 1].word == sorted[i].word &&
               sorted[i - 1].bit == sorted[i].bit;
    if (always)
      continue;
    std::vector<decltype(key(Certificate::Literal()))> keys;
    keys.reserve(sorted.size());
    for (const Certificate::Literal &lit : sorted)
      keys.push_back(key(lit));
    if (seen.insert(std::move(keys)).second)
      result.push_back(std::move(sorted));
  }
  return result;
}

std::string engine::certify(const Sequential &seq, const Certificate &cert,
                            const Deadline &deadline, Race *race,
                            bool &inconclusive, unsigned memoryLimitMB) {
  inconclusive = false;
  if (std::string form = everyStepForm(seq); !form.empty())
    return "the problem is not in every-step form: " + form;
  if (std::string wrong = validate(seq, cert); !wrong.empty())
    return wrong;
  std::unique_lock<std::mutex> one;
  if (race) {
    memoryLimitMB = race->options.memoryLimitMB;
    one = std::unique_lock<std::mutex>(race->certifying, std::try_to_lock);
    if (!one.owns_lock()) {
      // The proof being checked may need this engine's core.
      aig::Turns *turns = aig::Schedule::current;
      if (turns)
        turns->away();
      one.lock();
      if (turns)
        turns->back();
    }
    // The proof certified while this one waited settled the run.
    if (race->stopped()) {
      inconclusive = true;
      return "the run ended before the proof was checked";
    }
  }
  if (cert.engine == "kind")
    if (std::string tooLarge = unrollBeyondLimit(seq, cert.k, memoryLimitMB);
        !tooLarge.empty()) {
      inconclusive = true;
      return tooLarge;
    }
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numRegs = circuit.numRegisters();
  unsigned firstReg = circuit.firstRegisterPort();
  std::vector<std::optional<APInt>> fixed(numRegs);
  for (const auto &[r, value] : cert.constants)
    fixed[r] = value;
  Script script(seq, deadline, race, memoryLimitMB);
  auto finish = [&] {
    inconclusive = script.undecided();
    return script.result();
  };
  auto portOf = [&](unsigned r) -> const tosmt::Port & {
    return circuit.ports[firstReg + r];
  };
  // A state with the constant registers at their values, the others free.
  auto freeState = [&] {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r)
      regs.push_back(fixed[r] ? script.initial(portOf(r), *fixed[r])
                              : script.declare(portOf(r)));
    return regs;
  };
  // A state of the initial states: every register free or at its initial
  // value, as the circuit says.
  auto initialState = [&] {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r)
      regs.push_back(
          circuit.registers[r].initial
              ? script.initial(portOf(r), *circuit.registers[r].initial)
              : script.declare(portOf(r)));
    return regs;
  };
  // The registers after a step: fresh, equal to the next values (constant
  // ones kept at their values, as the first query justifies).
  auto nextState = [&](ArrayRef<Value> results, bool keepConstants) {
    SmallVector<Value> regs;
    for (unsigned r = 0; r < numRegs; ++r) {
      if (keepConstants && fixed[r]) {
        regs.push_back(script.initial(portOf(r), *fixed[r]));
        continue;
      }
      regs.push_back(script.declare(portOf(r)));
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
          changes, script.differ(results[r], script.initial(portOf(r), value)));
    if (!script.end(changes))
      return finish();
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
                                              : script.declare(portOf(r)));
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
      if (!script.end(differs))
        return finish();
    }

    // Base: no violation at steps 0..k-1 from an initial state, each step
    // under the assumptions up to it.
    {
      script.begin("base case (steps 0 to " + std::to_string(cert.k - 1) + ")");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = initialState();
      // Each step's facts get names of their own, so that no term of the
      // text nests the steps before it (Z3 reads deep nesting slowly).
      Value assumed = script.boolean(true);
      SmallVector<Value> bad;
      for (unsigned j = 0; j < cert.k; ++j) {
        if (script.overrun())
          return finish();
        SmallVector<Value> results = script.step(symbolics, regs);
        Value upToHere = script.declareBool();
        script.require(script.equal(
            upToHere, script.both(assumed, script.assumptions(results))));
        assumed = upToHere;
        bad.push_back(script.declareBool());
        script.require(script.equal(
            bad.back(), script.both(assumed, script.negate(script.property(
                                                 results, cert)))));
        if (j + 1 < cert.k)
          regs = nextState(results, /*keepConstants=*/false);
      }
      if (!script.end(script.any(bad)))
        return finish();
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
        if (script.overrun())
          return finish();
        SmallVector<Value> results = script.step(symbolics, states.back());
        script.require(script.assumptions(results));
        if (j == cert.k) {
          last = script.negate(script.property(results, cert));
          break;
        }
        script.require(script.property(results, cert));
        states.push_back(nextState(results, /*keepConstants=*/true));
      }
      if (cert.simplePath) {
        // Pairwise distinct over the path registers is the states' path
        // registers, side by side, pairwise distinct: one constraint over
        // k + 1 terms instead of one per pair.
        if (cert.pathRegisters.empty()) {
          // No two states differ over no registers.
          script.require(script.boolean(false));
        } else {
          SmallVector<Value> words;
          for (const SmallVector<Value> &state : states) {
            Value word = state[cert.pathRegisters.front()];
            for (unsigned r : llvm::drop_begin(cert.pathRegisters))
              word = script.concat(word, state[r]);
            words.push_back(word);
          }
          script.require(script.allDifferent(words));
        }
      }
      if (!script.end(last))
        return finish();
    }
  } else {
    // An invariant: Init => Inv, Inv & C & T => Inv', Inv & C => P. The
    // symbolic values it may name are those of the run, one per query.
    std::vector<std::vector<Certificate::Literal>> clauses =
        distinctClauses(cert.clauses);
    // Each clause over the state `regs`; a literal's term is made once per
    // state.
    auto forEachClause = [&](ArrayRef<Value> symbolics, ArrayRef<Value> regs,
                             llvm::function_ref<void(Value)> use) {
      std::map<std::tuple<bool, unsigned, uint64_t, unsigned, bool>, Value>
          literals;
      Value bits[2] = {script.constant(APInt(1, 0)),
                       script.constant(APInt(1, 1))};
      SmallVector<Value> terms;
      for (const auto &clause : clauses) {
        if (script.overrun())
          return false;
        terms.clear();
        for (const Certificate::Literal &lit : clause) {
          Value &term = literals[std::make_tuple(lit.symbolic, lit.reg,
                                                 lit.word, lit.bit, lit.value)];
          if (!term) {
            Value word = lit.symbolic ? symbolics[lit.reg] : regs[lit.reg];
            const tosmt::Port &port =
                circuit
                    .ports[(lit.symbolic ? circuit.numClocks + circuit.numInputs
                                         : firstReg) +
                           lit.reg];
            if (port.isArray())
              word = script.element(word, port.indexWidth, lit.word);
            term = script.equal(script.bitOf(word, lit.bit), bits[lit.value]);
          }
          terms.push_back(term);
        }
        use(script.any(terms));
      }
      return true;
    };
    // The invariant holds: each clause asserted on its own, so that no
    // query's text nests one term per clause.
    auto holds = [&](ArrayRef<Value> symbolics, ArrayRef<Value> regs) {
      return forEachClause(symbolics, regs,
                           [&](Value clause) { script.require(clause); });
    };
    // The invariant fails: a name for each clause, and one of them false.
    auto fails = [&](ArrayRef<Value> symbolics, ArrayRef<Value> regs) {
      SmallVector<Value> names;
      bool built = forEachClause(symbolics, regs, [&](Value clause) {
        names.push_back(script.declareBool());
        script.require(script.equal(names.back(), clause));
      });
      return built ? script.negate(script.all(names)) : Value();
    };
    {
      script.begin("invariant at the initial states");
      Value broken = fails(script.symbolics(), initialState());
      if (!broken || !script.end(broken))
        return finish();
    }
    {
      script.begin("invariant's induction step");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = freeState();
      SmallVector<Value> results = script.step(symbolics, regs);
      if (!holds(symbolics, regs))
        return finish();
      script.require(script.assumptions(results));
      Value broken =
          fails(symbolics, nextState(results, /*keepConstants=*/true));
      if (!broken || !script.end(broken))
        return finish();
    }
    {
      script.begin("property under the invariant");
      SmallVector<Value> symbolics = script.symbolics();
      SmallVector<Value> regs = freeState();
      SmallVector<Value> results = script.step(symbolics, regs);
      if (!holds(symbolics, regs))
        return finish();
      script.require(script.assumptions(results));
      if (!script.end(script.negate(script.property(results, cert))))
        return finish();
    }
  }
  return finish();
}

//===----------------------------------------------------------------------===//
// The readable form
//===----------------------------------------------------------------------===//

// A name as the file writes it: a control byte (a newline, say) and a space
// at either end as `\XX` in hex, and a backslash as `\\` where it would
// otherwise read as the start of one of these, so that every name is one
// line and reads back whole. Other names, the backslashes of Yosys's names
// (`$techmap\f`) included, are written as they are, and files written
// before names were escaped read the same.
static std::string escapeName(StringRef name) {
  auto escaped = [&](size_t i) {
    unsigned char byte = name[i];
    return byte < 0x20 || byte == 0x7f ||
           (byte == ' ' && (i == 0 || i + 1 == name.size()));
  };
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char byte = name[i];
    if (escaped(i)) {
      out += "\\" + llvm::utohexstr(byte, /*LowerCase=*/false, /*Width=*/2);
      continue;
    }
    out += char(byte);
    if (byte == '\\' && i + 1 < name.size() &&
        (name[i + 1] == '\\' || escaped(i + 1) ||
         (i + 2 < name.size() && llvm::isHexDigit(name[i + 1]) &&
          llvm::isHexDigit(name[i + 2]))))
      out += '\\';
  }
  return out;
}

static std::string unescapeName(StringRef text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 2 < text.size() &&
               llvm::isHexDigit(text[i + 1]) && llvm::isHexDigit(text[i + 2])) {
      out += char(llvm::hexFromNibbles(text[i + 1], text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string check::quoteExcerpt(StringRef text, size_t limit) {
  std::string out = "'";
  size_t shown = 0;
  for (unsigned char c : text) {
    if (shown == limit)
      break;
    ++shown;
    if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c >= 0x7f)
      out += "\\" + llvm::utohexstr(c, /*LowerCase=*/false, /*Width=*/2);
    else
      out += char(c);
  }
  out += "'";
  if (shown < text.size())
    out += " (the first " + std::to_string(shown) + " of " +
           std::to_string(text.size()) + " bytes)";
  return out;
}

void check::printCertificate(llvm::raw_ostream &os, StringRef problemName,
                             const Certificate &cert) {
  os << "problem " << escapeName(problemName) << "\n";
  if (cert.cover)
    os << "property cover " << *cert.cover << "\n";
  else if (cert.assertion)
    os << "property assertion " << *cert.assertion << "\n";
  else
    os << "property assertions\n";
  os << "engine " << cert.engine << "\n";
  for (auto [r, name] : llvm::enumerate(cert.registerNames))
    os << "register r" << r << " " << escapeName(name) << "\n";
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
      for (const Certificate::Literal &lit : clause) {
        os << (lit.symbolic ? " s" : " r") << lit.reg;
        if (lit.array)
          os << "[" << lit.word << "]";
        os << "[" << lit.bit << "]=" << lit.value;
      }
      os << "\n";
    }
  }
  os << "end\n";
}

// A decimal of at most the widest register's bits. A longer one is refused
// before it is converted, and the conversion takes 19 digits at a time: a
// digit at a time over a wide number takes minutes.
static bool parseDecimal(StringRef text, APInt &value) {
  if (text.empty())
    return false;
  text = text.ltrim('0');
  if (!llvm::all_of(text, llvm::isDigit))
    return false;
  // 10^d needs more than 3.32 d bits.
  if (uint64_t(text.size()) * 332 > uint64_t(tosmt::kMaxWidth) * 100 + 332)
    return false;
  unsigned width = unsigned(text.size() * 3322 / 1000) + 2;
  value = APInt(width, 0);
  while (!text.empty()) {
    StringRef chunk = text.take_front(19);
    text = text.drop_front(chunk.size());
    uint64_t part = 0, scale = 1;
    for (char c : chunk) {
      part = part * 10 + unsigned(c - '0');
      scale *= 10;
    }
    value *= scale;
    value += part;
  }
  unsigned bits = std::max(1u, value.getActiveBits());
  if (bits > tosmt::kMaxWidth)
    return false;
  value = value.trunc(bits);
  return true;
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
      open.emplace(unescapeName(rest), Certificate());
      continue;
    }
    if (!open)
      return bad(quoteExcerpt(word) + " outside a 'problem' block");
    Certificate &cert = open->second;
    unsigned number = 0, reg = 0;
    if (word == "end") {
      result.push_back(std::move(*open));
      open.reset();
    } else if (word == "property") {
      StringRef cover = rest;
      cert.cover.reset();
      cert.assertion.reset();
      if (rest == "assertions")
        ;
      else if (cover.consume_front("cover ") &&
               !cover.trim().getAsInteger(10, number))
        cert.cover = number;
      else if (cover.consume_front("assertion ") &&
               !cover.trim().getAsInteger(10, number))
        cert.assertion = number;
      else
        return bad("'property' takes 'assertions', 'assertion N' or 'cover "
                   "N'");
    } else if (word == "engine") {
      cert.engine = rest.str();
    } else if (word == "register") {
      auto [id, name] = rest.split(' ');
      if (!parseRegister(id, reg) || reg != cert.registerNames.size())
        return bad("registers are listed in order as 'register rN NAME'");
      cert.registerNames.push_back(unescapeName(name.trim()));
    } else if (word == "constant") {
      auto [id, value] = rest.split(' ');
      APInt parsed;
      if (!parseRegister(id, reg) || !parseDecimal(value.trim(), parsed))
        return bad("'constant' takes rN and a decimal value of at most " +
                   Twine(tosmt::kMaxWidth) + " bits");
      if (reg >= cert.registerNames.size())
        return bad("'constant' names a register not listed before it");
      // The width is the register's, checked against the design later.
      cert.constants.push_back({reg, std::move(parsed)});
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
        // An array's bit: rN[WORD][BIT].
        auto [word, element] = bit.split("][");
        if (!element.empty()) {
          lit.array = true;
          if (word.getAsInteger(10, lit.word))
            return bad("a literal's word is a number");
          bit = element;
        }
        if ((lit.symbolic ? id.getAsInteger(10, lit.reg)
                          : !parseRegister(id, lit.reg)) ||
            !bit.consume_back("]") || bit.getAsInteger(10, lit.bit) ||
            (value != "0" && value != "1"))
          return bad("a literal is rN[BIT]=V or sN[BIT]=V, V 0 or 1, or "
                     "rN[WORD][BIT]=V on an array");
        lit.value = value == "1";
        clause.push_back(lit);
      }
      cert.clauses.push_back(std::move(clause));
    } else {
      return bad("unknown entry " + quoteExcerpt(word));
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
                                      std::string &why, bool *undecided) {
  if (undecided)
    *undecided = false;
  Options bounded = options;
  bounded.prove = false;
  tosmt::CircuitError error{problem.op->getLoc(), ""};
  Deadline deadline(options.timeoutSeconds);
  limitSolverMemory(options.memoryLimitMB);
  FailureOr<Prepared> prepared = prepare(problem, bounded, deadline, error);
  if (failed(prepared)) {
    why = tosmt::formatLocation(error.loc) + ": " + error.message;
    return failure();
  }
  if (deadline.expired()) {
    why = "the time limit was reached while preparing the problem";
    if (undecided)
      *undecided = true;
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
  why = certify(*prepared->sequential, cert, deadline, nullptr, inconclusive,
                options.memoryLimitMB);
  if (inconclusive && undecided)
    *undecided = true;
  return success(why.empty());
}

bool check::hasProvableAssertions(const Problem &problem,
                                  const Options &options) {
  Options bounded = options;
  bounded.prove = false;
  tosmt::CircuitError error{problem.op->getLoc(), ""};
  Deadline deadline(options.timeoutSeconds);
  FailureOr<Prepared> prepared = prepare(problem, bounded, deadline, error);
  // A problem that cannot be prepared has no proof either; what it would
  // say is for a run to report.
  if (failed(prepared) || !prepared->sequential ||
      prepared->sequential->combinational ||
      !everyStepForm(*prepared->sequential).empty())
    return false;
  return llvm::any_of(prepared->sequential->circuit.statements,
                      [](const tosmt::Statement &statement) {
                        return statement.kind == tosmt::StatementKind::Assert;
                      });
}
