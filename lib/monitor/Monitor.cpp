//===- Monitor.cpp - Temporal statements as monitors ----------------------===//
//
// A sequence becomes an automaton whose transitions each consume one cycle
// and ask for some booleans of the design to be 1. Two kinds of monitor are
// built from it:
//
// - Where only "some attempt" matters (the matches that start a
//   consequent, a cover, `ltl.not`), one register per automaton state says
//   whether some attempt is there; attempts merge freely.
// - Where one attempt's fate hangs on all of its paths (a sequence as a
//   property fails once none of its paths can go on; `ltl.or` of properties
//   fails once every input has), attempts must not merge. Every sequence
//   here has a bounded length, so an attempt's whole state is finite: the
//   states are enumerated, over every value of the booleans involved, and
//   each reachable one gets a register that says whether some attempt is in
//   it. Attempts in one state have one future, so that merge is exact.
//
// Both are registers on the design clock starting at 0, and logic on the
// booleans of the current cycle.
//
//===----------------------------------------------------------------------===//
#include "monitor/Monitor.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/IRMapping.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/SetVector.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/StringMap.h"

#include <deque>
#include <map>

using namespace mlir;
using namespace orvane;
using namespace orvane::monitor;
using tosmt::CircuitError;
using tosmt::StatementKind;

// The most states of a statement's automata and enumerated monitors, and the
// most booleans one enumerated monitor reads: what a register per state and
// a table over every value of the booleans stay reasonable for.
static constexpr unsigned kMaxStates = 4096;
static constexpr unsigned kMaxAtoms = 12;
static constexpr unsigned kMaxTableRows = 1u << 16;

static bool isTemporalProperty(Value property) {
  return !property.getType().isInteger(1) &&
         !property.getDefiningOp<ltl::BooleanConstantOp>();
}

namespace {

// A statement's parts, clocked or not.
struct StatementParts {
  StatementKind kind;
  Value property, enable, clock;
  std::optional<verif::ClockEdge> edge;
  std::optional<StringRef> label;
};

std::optional<StatementParts> statementParts(Operation *op) {
  auto immediate = [](auto s, StatementKind kind) {
    return StatementParts{kind, s.getProperty(), s.getEnable(),
                          {},   std::nullopt,    s.getLabel()};
  };
  auto clocked = [](auto s, StatementKind kind) {
    return StatementParts{kind,         s.getProperty(), s.getEnable(),
                          s.getClock(), s.getEdge(),     s.getLabel()};
  };
  if (auto s = dyn_cast<verif::AssertOp>(op))
    return immediate(s, StatementKind::Assert);
  if (auto s = dyn_cast<verif::AssumeOp>(op))
    return immediate(s, StatementKind::Assume);
  if (auto s = dyn_cast<verif::CoverOp>(op))
    return immediate(s, StatementKind::Cover);
  if (auto s = dyn_cast<verif::ClockedAssertOp>(op))
    return clocked(s, StatementKind::Assert);
  if (auto s = dyn_cast<verif::ClockedAssumeOp>(op))
    return clocked(s, StatementKind::Assume);
  if (auto s = dyn_cast<verif::ClockedCoverOp>(op))
    return clocked(s, StatementKind::Cover);
  return std::nullopt;
}

//===----------------------------------------------------------------------===//
// Automata of sequences
//===----------------------------------------------------------------------===//

// The booleans a transition needs to be 1, as sorted indices into the
// statement's atoms; empty for any cycle.
using Guard = SmallVector<unsigned, 2>;

struct Edge {
  Guard guard;
  unsigned target;
};

// A match consumes one cycle per transition: `init` holds the transitions
// that consume the first cycle of an attempt, and a match ends in the cycle
// whose transition enters an accepting state. No match is empty.
struct Automaton {
  std::vector<Edge> init;
  std::vector<std::vector<Edge>> edges;
  std::vector<uint8_t> accepting;

  unsigned size() const { return edges.size(); }
  unsigned add(bool accept) {
    edges.emplace_back();
    accepting.push_back(accept);
    return size() - 1;
  }
  // Appends `other`'s states; returns the offset of its first.
  unsigned append(const Automaton &other) {
    unsigned offset = size();
    for (unsigned q = 0; q < other.size(); ++q) {
      edges.push_back(shifted(other.edges[q], offset));
      accepting.push_back(other.accepting[q]);
    }
    return offset;
  }
  static std::vector<Edge> shifted(const std::vector<Edge> &edges,
                                   unsigned offset) {
    std::vector<Edge> result = edges;
    for (Edge &edge : result)
      edge.target += offset;
    return result;
  }
};

Guard joined(const Guard &a, const Guard &b) {
  Guard result;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(result));
  return result;
}

// Keeps the states that are reachable and from which a match can still end:
// the others can never help an attempt, and an attempt whose states are all
// gone has no match left.
Automaton trimmed(const Automaton &a) {
  unsigned n = a.size();
  std::vector<uint8_t> reach(n, 0), live(n, 0);
  std::vector<unsigned> work;
  for (const Edge &edge : a.init)
    if (!reach[edge.target]++)
      work.push_back(edge.target);
  while (!work.empty()) {
    unsigned q = work.back();
    work.pop_back();
    for (const Edge &edge : a.edges[q])
      if (!reach[edge.target]++)
        work.push_back(edge.target);
  }
  for (unsigned q = 0; q < n; ++q)
    live[q] = a.accepting[q];
  for (bool changed = true; changed;) {
    changed = false;
    for (unsigned q = 0; q < n; ++q)
      if (!live[q] && llvm::any_of(a.edges[q], [&](const Edge &edge) {
            return live[edge.target];
          }))
        live[q] = changed = true;
  }
  std::vector<int> index(n, -1);
  Automaton result;
  for (unsigned q = 0; q < n; ++q)
    if (reach[q] && live[q])
      index[q] = result.add(a.accepting[q]);
  auto keep = [&](const std::vector<Edge> &edges) {
    std::vector<Edge> kept;
    for (const Edge &edge : edges)
      if (index[edge.target] >= 0)
        kept.push_back({edge.guard, unsigned(index[edge.target])});
    return kept;
  };
  result.init = keep(a.init);
  for (unsigned q = 0; q < n; ++q)
    if (index[q] >= 0)
      result.edges[index[q]] = keep(a.edges[q]);
  return result;
}

//===----------------------------------------------------------------------===//
// Properties
//===----------------------------------------------------------------------===//

struct Property {
  enum Kind { Sequence, Implication, Not, And, Or, Constant } kind;
  // Sequence and Not: the sequence; Implication: the antecedent.
  Automaton automaton;
  // Implication: the consequent; And, Or: the inputs.
  std::vector<const Property *> inputs;
  bool value = false;
  // The booleans any transition below reads, sorted.
  std::vector<unsigned> atoms;
  // Where errors about it point.
  Operation *op = nullptr;
};

// An attempt's state: where its automaton paths are (`states`, with
// `kStart` before the first cycle), the states of its pending consequents
// (Implication) or of its inputs (And, Or), and which inputs are done (And:
// held, Or: failed), whose parts are then left empty.
struct Attempt {
  static constexpr unsigned kStart = ~0u;
  std::vector<unsigned> states;
  std::vector<Attempt> parts;
  std::vector<uint8_t> done;

  bool operator<(const Attempt &other) const {
    return std::tie(states, parts, done) <
           std::tie(other.states, other.parts, other.done);
  }
  bool operator==(const Attempt &other) const {
    return states == other.states && parts == other.parts && done == other.done;
  }
};

enum class Outcome { Pending, Holds, Fails };

Attempt initialAttempt(const Property &p) {
  Attempt attempt;
  switch (p.kind) {
  case Property::Sequence:
  case Property::Not:
  case Property::Implication:
    attempt.states = {Attempt::kStart};
    break;
  case Property::And:
  case Property::Or:
    for (const Property *input : p.inputs)
      attempt.parts.push_back(initialAttempt(*input));
    attempt.done.assign(p.inputs.size(), 0);
    break;
  case Property::Constant:
    break;
  }
  return attempt;
}

// The states after one cycle whose booleans are `letter` (bit i: atom i).
std::vector<unsigned> advance(const Automaton &a,
                              const std::vector<unsigned> &states,
                              const llvm::BitVector &letter, bool &accepted) {
  std::vector<unsigned> next;
  accepted = false;
  auto take = [&](const std::vector<Edge> &edges) {
    for (const Edge &edge : edges)
      if (llvm::all_of(edge.guard, [&](unsigned atom) { return letter[atom]; }))
        next.push_back(edge.target);
  };
  for (unsigned q : states)
    take(q == Attempt::kStart ? a.init : a.edges[q]);
  llvm::sort(next);
  next.erase(std::unique(next.begin(), next.end()), next.end());
  for (unsigned q : next)
    accepted |= a.accepting[q];
  return next;
}

Outcome step(const Property &p, Attempt &attempt,
             const llvm::BitVector &letter) {
  bool accepted = false;
  switch (p.kind) {
  case Property::Constant:
    return p.value ? Outcome::Holds : Outcome::Fails;
  case Property::Sequence:
    attempt.states = advance(p.automaton, attempt.states, letter, accepted);
    if (accepted)
      return Outcome::Holds;
    return attempt.states.empty() ? Outcome::Fails : Outcome::Pending;
  case Property::Not:
    attempt.states = advance(p.automaton, attempt.states, letter, accepted);
    if (accepted)
      return Outcome::Fails;
    return attempt.states.empty() ? Outcome::Holds : Outcome::Pending;
  case Property::Implication: {
    const Property &consequent = *p.inputs.front();
    std::vector<Attempt> pending;
    for (Attempt &part : attempt.parts) {
      Outcome outcome = step(consequent, part, letter);
      if (outcome == Outcome::Fails)
        return Outcome::Fails;
      if (outcome == Outcome::Pending)
        pending.push_back(std::move(part));
    }
    attempt.states = advance(p.automaton, attempt.states, letter, accepted);
    if (accepted) {
      // The consequent starts in the cycle where the antecedent's match
      // ends.
      Attempt fresh = initialAttempt(consequent);
      Outcome outcome = step(consequent, fresh, letter);
      if (outcome == Outcome::Fails)
        return Outcome::Fails;
      if (outcome == Outcome::Pending)
        pending.push_back(std::move(fresh));
    }
    llvm::sort(pending);
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    attempt.parts = std::move(pending);
    return attempt.states.empty() && attempt.parts.empty() ? Outcome::Holds
                                                           : Outcome::Pending;
  }
  case Property::And:
  case Property::Or: {
    // An input that fails decides an `and`, one that holds an `or`; the
    // others are done once they have the other outcome.
    Outcome decisive =
        p.kind == Property::And ? Outcome::Fails : Outcome::Holds;
    bool allDone = true;
    for (auto [i, input] : llvm::enumerate(p.inputs)) {
      if (attempt.done[i])
        continue;
      Outcome outcome = step(*input, attempt.parts[i], letter);
      if (outcome == decisive)
        return decisive;
      if (outcome == Outcome::Pending) {
        allDone = false;
        continue;
      }
      attempt.done[i] = 1;
      attempt.parts[i] = Attempt();
    }
    if (!allDone)
      return Outcome::Pending;
    return decisive == Outcome::Fails ? Outcome::Holds : Outcome::Fails;
  }
  }
  return Outcome::Pending;
}

//===----------------------------------------------------------------------===//
// Building the monitors
//===----------------------------------------------------------------------===//

class MonitorBuilder {
public:
  // `name` prefixes the names of the monitor's values, so that a reader of
  // an exported monitor sees whose registers and logic they are.
  MonitorBuilder(OpBuilder &builder, Location loc, StringRef name, Value clock,
                 CircuitError &error)
      : builder(builder), loc(loc), name(name.str()), clock(clock),
        error(error) {}

  LogicalResult fail(Operation *op, const Twine &message) {
    error = {op->getLoc(), message.str()};
    return failure();
  }

  // The automaton of an `i1` or sequence.
  FailureOr<Automaton> sequence(Value value) {
    Operation *def = value.getDefiningOp();
    if (value.getType().isInteger(1)) {
      Automaton a;
      unsigned q = a.add(true);
      a.init.push_back({{atom(value)}, q});
      return a;
    }
    if (!def)
      return fail(value.getParentBlock()->getParentOp(),
                  "a temporal value that is not built from 'ltl' operations "
                  "is not supported by the checker");
    // A graph region lets a sequence be built from itself: no automaton
    // follows from that, and building one would never end.
    if (!building.insert(def).second)
      return fail(def, "a temporal value that is built from itself is not "
                       "supported by the checker");
    llvm::scope_exit done([&] { building.erase(def); });
    FailureOr<Automaton> result = failure();
    if (auto delay = dyn_cast<ltl::DelayOp>(def))
      result = delaySequence(delay);
    else if (auto concat = dyn_cast<ltl::ConcatOp>(def))
      result = concatSequence(concat.getInputs());
    else if (auto repeat = dyn_cast<ltl::RepeatOp>(def))
      result = repeatSequence(repeat);
    else if (auto orOp = dyn_cast<ltl::OrOp>(def))
      result = orSequence(orOp.getInputs());
    else if (auto andOp = dyn_cast<ltl::AndOp>(def))
      result = andSequence(andOp);
    else if (isa<ltl::ClockOp>(def))
      return fail(def, "'ltl.clock' inside a temporal property is not "
                       "supported by the checker; clock the statement instead");
    else
      return fail(def, "'" + def->getName().getStringRef() +
                           "' is not supported by the checker");
    if (failed(result))
      return failure();
    if (result->size() > kMaxStates)
      return tooLarge(def);
    return trimmed(*result);
  }

  // A property; `owner` keeps it.
  FailureOr<const Property *> property(Value value) {
    Operation *def = value.getDefiningOp();
    Property p;
    if (!isa<ltl::PropertyType>(value.getType())) {
      FailureOr<Automaton> a = sequence(value);
      if (failed(a))
        return failure();
      p.kind = Property::Sequence;
      p.automaton = std::move(*a);
    } else if (!def) {
      return fail(value.getParentBlock()->getParentOp(),
                  "a temporal value that is not built from 'ltl' operations "
                  "is not supported by the checker");
    } else if (auto constant = dyn_cast<ltl::BooleanConstantOp>(def)) {
      p.kind = Property::Constant;
      p.value = constant.getValue();
    } else if (auto implication = dyn_cast<ltl::ImplicationOp>(def)) {
      FailureOr<Automaton> a = sequence(implication.getAntecedent());
      if (failed(a))
        return failure();
      FailureOr<const Property *> consequent =
          property(implication.getConsequent());
      if (failed(consequent))
        return failure();
      p.kind = Property::Implication;
      p.automaton = std::move(*a);
      p.inputs.push_back(*consequent);
    } else if (auto notOp = dyn_cast<ltl::NotOp>(def)) {
      if (isa<ltl::PropertyType>(notOp.getInput().getType()))
        return fail(def, "'ltl.not' of a property is not supported by the "
                         "checker; it takes the negation of a sequence");
      FailureOr<Automaton> a = sequence(notOp.getInput());
      if (failed(a))
        return failure();
      p.kind = Property::Not;
      p.automaton = std::move(*a);
    } else if (isa<ltl::AndOp, ltl::OrOp>(def)) {
      p.kind = isa<ltl::AndOp>(def) ? Property::And : Property::Or;
      for (Value input : def->getOperands()) {
        FailureOr<const Property *> inner = property(input);
        if (failed(inner))
          return failure();
        p.inputs.push_back(*inner);
      }
    } else if (isa<ltl::EventuallyOp>(def)) {
      return fail(def, "'ltl.eventually' is a liveness property, which a "
                       "bounded check can never show violated; the checker "
                       "does not support it");
    } else if (isa<ltl::ClockOp>(def)) {
      return fail(def, "'ltl.clock' inside a temporal property is not "
                       "supported by the checker; clock the statement instead");
    } else {
      return fail(def, "'" + def->getName().getStringRef() +
                           "' is not supported by the checker");
    }
    std::set<unsigned> atoms;
    auto addGuards = [&](const std::vector<Edge> &edges) {
      for (const Edge &edge : edges)
        atoms.insert(edge.guard.begin(), edge.guard.end());
    };
    addGuards(p.automaton.init);
    for (const std::vector<Edge> &edges : p.automaton.edges)
      addGuards(edges);
    for (const Property *input : p.inputs)
      atoms.insert(input->atoms.begin(), input->atoms.end());
    p.atoms.assign(atoms.begin(), atoms.end());
    p.op = def ? def : value.getParentBlock()->getParentOp();
    properties.push_back(std::move(p));
    return &properties.back();
  }

  // 1 in the cycles where some attempt started where `start` was 1 has
  // failed.
  FailureOr<Value> failures(const Property &p, Value start) {
    switch (p.kind) {
    case Property::Constant:
      return p.value ? constant(false) : start;
    case Property::Not:
      return matches(p.automaton, start);
    case Property::Implication:
      return failures(*p.inputs.front(), matches(p.automaton, start));
    case Property::And: {
      Value any = constant(false);
      for (const Property *input : p.inputs) {
        FailureOr<Value> inner = failures(*input, start);
        if (failed(inner))
          return failure();
        any = orOf(any, *inner);
      }
      return any;
    }
    case Property::Sequence:
    case Property::Or:
      return enumerated(p, start);
    }
    return failure();
  }

  // 1 in the cycles where a match of `a`, started where `start` was 1, ends.
  Value matches(const Automaton &a, Value start) {
    SmallVector<Value> active(a.size(), constant(false));
    auto enter = [&](unsigned q, Value condition) {
      active[q] = orOf(active[q], condition);
    };
    for (const Edge &edge : a.init)
      enter(edge.target, andOf(start, guard(edge.guard)));
    SmallVector<seq::CompRegOp> registers(a.size());
    for (unsigned q = 0; q < a.size(); ++q) {
      if (a.edges[q].empty())
        continue;
      registers[q] = stateRegister();
      for (const Edge &edge : a.edges[q])
        enter(edge.target, andOf(registers[q], guard(edge.guard)));
    }
    Value any = constant(false);
    for (unsigned q = 0; q < a.size(); ++q) {
      if (registers[q])
        registers[q].getInputMutable().assign(active[q]);
      if (a.accepting[q])
        any = orOf(any, active[q]);
    }
    return any;
  }

  // The exact monitor: a register per reachable attempt state.
  FailureOr<Value> enumerated(const Property &p, Value start) {
    Operation *op = p.op;
    unsigned numAtoms = p.atoms.size();
    if (numAtoms > kMaxAtoms)
      return fail(op, "the property reads " + Twine(numAtoms) +
                          " booleans; the checker's monitors read at most " +
                          Twine(kMaxAtoms));
    unsigned rows = 1u << numAtoms;
    std::map<Attempt, unsigned> index;
    std::vector<Attempt> states{initialAttempt(p)};
    index[states.front()] = 0;
    // `next[x][v]`: the state after x on row v, or kFails / kHolds.
    constexpr unsigned kFails = ~0u, kHolds = ~1u;
    std::vector<std::vector<unsigned>> next;
    llvm::BitVector letter(atoms.size());
    for (unsigned x = 0; x < states.size(); ++x) {
      if (size_t(states.size()) * rows > kMaxTableRows ||
          states.size() > kMaxStates)
        return tooLarge(op);
      next.emplace_back(rows);
      for (unsigned v = 0; v < rows; ++v) {
        letter.reset();
        for (unsigned k = 0; k < numAtoms; ++k)
          if (v >> k & 1)
            letter.set(p.atoms[k]);
        Attempt attempt = states[x];
        Outcome outcome = step(p, attempt, letter);
        if (outcome != Outcome::Pending) {
          next[x][v] = outcome == Outcome::Fails ? kFails : kHolds;
          continue;
        }
        auto [it, inserted] = index.try_emplace(attempt, states.size());
        if (inserted)
          states.push_back(attempt);
        next[x][v] = it->second;
      }
    }
    SmallVector<Value> active{start};
    SmallVector<seq::CompRegOp> registers{nullptr};
    for (unsigned x = 1; x < states.size(); ++x) {
      registers.push_back(stateRegister());
      active.push_back(registers.back());
    }
    SmallVector<Value> rowValues;
    for (unsigned v = 0; v < rows; ++v) {
      Value row = constant(true);
      for (unsigned k = 0; k < numAtoms; ++k) {
        Value a = atoms[p.atoms[k]];
        row = andOf(row, v >> k & 1 ? a : notOf(a));
      }
      rowValues.push_back(row);
    }
    SmallVector<Value> entered(states.size(), constant(false));
    Value failed = constant(false);
    for (unsigned x = 0; x < states.size(); ++x) {
      // Rows grouped by where they lead, so that a move on every row costs
      // no row logic.
      std::map<unsigned, SmallVector<unsigned>> byTarget;
      for (unsigned v = 0; v < rows; ++v)
        byTarget[next[x][v]].push_back(v);
      for (auto &[target, group] : byTarget) {
        if (target == kHolds)
          continue;
        Value condition = constant(group.size() == rows);
        if (group.size() != rows)
          for (unsigned v : group)
            condition = orOf(condition, rowValues[v]);
        Value moved = andOf(active[x], condition);
        if (target == kFails)
          failed = orOf(failed, moved);
        else
          entered[target] = orOf(entered[target], moved);
      }
    }
    for (unsigned x = 1; x < states.size(); ++x)
      registers[x].getInputMutable().assign(entered[x]);
    return failed;
  }

  // One of each per monitor, made where first needed: bodies are graph
  // regions.
  Value constant(bool value) {
    Value &c = constants[value];
    if (!c)
      c = hw::ConstantOp::create(
          builder, named(value ? "true" : "false"),
          builder.getIntegerAttr(builder.getI1Type(), value ? 1 : 0));
    return c;
  }
  // Those that the folding in andOf and friends left without a use.
  void eraseUnusedConstants() {
    for (Value &c : constants)
      if (c && c.use_empty()) {
        c.getDefiningOp()->erase();
        c = Value();
      }
  }
  static std::optional<bool> constantValue(Value value) {
    if (auto c = value.getDefiningOp<hw::ConstantOp>())
      return c.getValue().getBoolValue();
    return std::nullopt;
  }
  Value andOf(Value a, Value b) {
    if (auto c = constantValue(a))
      return *c ? b : a;
    if (auto c = constantValue(b))
      return *c ? a : b;
    return arith::AndIOp::create(builder, named("and"), a, b);
  }
  Value orOf(Value a, Value b) {
    if (auto c = constantValue(a))
      return *c ? a : b;
    if (auto c = constantValue(b))
      return *c ? b : a;
    return arith::OrIOp::create(builder, named("or"), a, b);
  }
  Value notOf(Value a) {
    if (auto c = constantValue(a))
      return constant(!*c);
    return arith::XOrIOp::create(builder, named("not"), a, constant(true));
  }

  std::vector<Value> atoms;
  std::deque<Property> properties;

private:
  unsigned atom(Value value) {
    auto [it, inserted] = atomIndex.try_emplace(value, atoms.size());
    if (inserted)
      atoms.push_back(value);
    return it->second;
  }
  Value guard(const Guard &g) {
    Value result = constant(true);
    for (unsigned a : g)
      result = andOf(result, atoms[a]);
    return result;
  }
  Location named(StringRef role) {
    return NameLoc::get(builder.getStringAttr(name + "_" + role), loc);
  }
  seq::CompRegOp stateRegister() {
    auto reg = seq::CompRegOp::create(
        builder, named("state"), builder.getI1Type(), constant(false), clock,
        builder.getIntegerAttr(builder.getI1Type(), 0));
    reg->setAttr(tosmt::kHiddenAttrName, builder.getUnitAttr());
    return reg;
  }
  LogicalResult tooLarge(Operation *op) {
    return fail(op, "the monitor of this property needs more than " +
                        Twine(kMaxStates) + " states or a table of more than " +
                        Twine(kMaxTableRows) +
                        " rows; the checker does not build it");
  }
  LogicalResult checkSpan(Operation *op, uint64_t first, uint64_t extra,
                          StringRef what, StringRef unit) {
    if (first <= kMaxTemporalSpan && extra <= kMaxTemporalSpan &&
        first + extra <= kMaxTemporalSpan)
      return success();
    return fail(op, "'" + op->getName().getStringRef() + "' " + what + " " +
                        Twine(first + extra) + " " + unit +
                        "; the checker's monitors allow at most " +
                        Twine(kMaxTemporalSpan));
  }

  FailureOr<Automaton> delaySequence(ltl::DelayOp delay) {
    uint64_t d = delay.getDelay(), l = delay.getLength().value_or(0);
    if (failed(checkSpan(delay, d, l, "waits up to", "cycles")))
      return failure();
    FailureOr<Automaton> inner = sequence(delay.getInput());
    if (failed(inner))
      return failure();
    unsigned last = d + l;
    if (last == 0)
      return inner;
    // Waiting states w_1..w_last: w_k after k cycles of waiting.
    Automaton a;
    for (unsigned k = 0; k < last; ++k)
      a.add(false);
    unsigned offset = a.append(*inner);
    std::vector<Edge> begin = Automaton::shifted(inner->init, offset);
    a.init.push_back({{}, 0});
    if (d == 0)
      a.init.insert(a.init.end(), begin.begin(), begin.end());
    for (unsigned k = 1; k <= last; ++k) {
      std::vector<Edge> &out = a.edges[k - 1];
      if (k < last)
        out.push_back({{}, k});
      if (k >= d)
        out.insert(out.end(), begin.begin(), begin.end());
    }
    return a;
  }

  // `a` followed by `b` from the cycle after one of a's matches ends.
  static Automaton followedBy(const Automaton &a, const Automaton &b) {
    Automaton result = a;
    unsigned offset = result.append(b);
    std::vector<Edge> begin = Automaton::shifted(b.init, offset);
    for (unsigned q = 0; q < a.size(); ++q)
      if (a.accepting[q]) {
        result.edges[q].insert(result.edges[q].end(), begin.begin(),
                               begin.end());
        result.accepting[q] = false;
      }
    return result;
  }

  FailureOr<Automaton> concatSequence(ValueRange inputs) {
    FailureOr<Automaton> result = sequence(inputs.front());
    if (failed(result))
      return failure();
    for (Value input : inputs.drop_front()) {
      FailureOr<Automaton> next = sequence(input);
      if (failed(next))
        return failure();
      result = followedBy(*result, *next);
      if (result->size() > kMaxStates)
        return tooLarge(input.getDefiningOp() ? input.getDefiningOp()
                                              : inputs.front().getDefiningOp());
    }
    return result;
  }

  FailureOr<Automaton> repeatSequence(ltl::RepeatOp repeat) {
    uint64_t n = repeat.getCount(), m = repeat.getMore().value_or(0);
    if (failed(checkSpan(repeat, n, m, "repeats up to", "times")))
      return failure();
    FailureOr<Automaton> once = sequence(repeat.getInput());
    if (failed(once))
      return failure();
    // One copy per repetition, each starting after a match of the one
    // before; the copies from the N-th on end matches.
    Automaton result = *once;
    unsigned last = 0;
    for (unsigned k = 2; k <= n + m; ++k) {
      unsigned offset = result.append(*once);
      std::vector<Edge> begin = Automaton::shifted(once->init, offset);
      for (unsigned q = last; q < offset; ++q)
        if (result.accepting[q]) {
          result.edges[q].insert(result.edges[q].end(), begin.begin(),
                                 begin.end());
          result.accepting[q] = k - 1 >= n;
        }
      last = offset;
      if (result.size() > kMaxStates)
        return tooLarge(repeat);
    }
    return result;
  }

  FailureOr<Automaton> orSequence(ValueRange inputs) {
    Automaton result;
    for (Value input : inputs) {
      FailureOr<Automaton> inner = sequence(input);
      if (failed(inner))
        return failure();
      unsigned offset = result.append(*inner);
      std::vector<Edge> begin = Automaton::shifted(inner->init, offset);
      result.init.insert(result.init.end(), begin.begin(), begin.end());
    }
    return result;
  }

  // One input matches to the end while the others have matched by then:
  // pairs of states run together; once one side has matched, the other
  // goes on alone.
  FailureOr<Automaton> andSequence(ltl::AndOp andOp) {
    FailureOr<Automaton> result = sequence(andOp.getInputs().front());
    if (failed(result))
      return failure();
    for (Value input : andOp.getInputs().drop_front()) {
      FailureOr<Automaton> other = sequence(input);
      if (failed(other))
        return failure();
      FailureOr<Automaton> both = intersect(*result, *other, andOp);
      if (failed(both))
        return failure();
      result = trimmed(*both);
    }
    return result;
  }

  FailureOr<Automaton> intersect(const Automaton &a, const Automaton &b,
                                 Operation *op) {
    // State keys: (0, qa, qb) together, (1, qa, 0) a alone, (2, 0, qb) b
    // alone.
    using Key = std::tuple<unsigned, unsigned, unsigned>;
    std::map<Key, unsigned> index;
    std::vector<Key> keys;
    Automaton result;
    auto state = [&](Key key) {
      auto [it, inserted] = index.try_emplace(key, keys.size());
      if (inserted) {
        keys.push_back(key);
        auto [kind, qa, qb] = key;
        bool accept = kind == 0   ? a.accepting[qa] && b.accepting[qb]
                      : kind == 1 ? a.accepting[qa]
                                  : b.accepting[qb];
        result.add(accept);
      }
      return it->second;
    };
    for (const Edge &ea : a.init)
      for (const Edge &eb : b.init)
        result.init.push_back(
            {joined(ea.guard, eb.guard), state({0, ea.target, eb.target})});
    for (unsigned s = 0; s < keys.size(); ++s) {
      if (keys.size() > kMaxStates)
        return tooLarge(op);
      auto [kind, qa, qb] = keys[s];
      std::vector<Edge> out;
      if (kind == 0) {
        for (const Edge &ea : a.edges[qa])
          for (const Edge &eb : b.edges[qb])
            out.push_back(
                {joined(ea.guard, eb.guard), state({0, ea.target, eb.target})});
        if (a.accepting[qa])
          for (const Edge &eb : b.edges[qb])
            out.push_back({eb.guard, state({2, 0, eb.target})});
        if (b.accepting[qb])
          for (const Edge &ea : a.edges[qa])
            out.push_back({ea.guard, state({1, ea.target, 0})});
      } else if (kind == 1) {
        for (const Edge &ea : a.edges[qa])
          out.push_back({ea.guard, state({1, ea.target, 0})});
      } else {
        for (const Edge &eb : b.edges[qb])
          out.push_back({eb.guard, state({2, 0, eb.target})});
      }
      result.edges[s] = std::move(out);
    }
    return result;
  }

  OpBuilder &builder;
  Location loc;
  std::string name;
  Value constants[2];
  Value clock;
  CircuitError &error;
  llvm::DenseMap<Value, unsigned> atomIndex;
  // The sequences being built, outermost first.
  llvm::SmallPtrSet<Operation *, 8> building;
};
} // namespace

bool monitor::hasTemporalStatements(Block &body) {
  return llvm::any_of(body, [](Operation &op) {
    std::optional<StatementParts> parts = statementParts(&op);
    return parts && isTemporalProperty(parts->property);
  });
}

LogicalResult monitor::refuseTemporalStatements(Block &body,
                                                CircuitError &error) {
  for (Operation &op : body) {
    std::optional<StatementParts> parts = statementParts(&op);
    if (!parts || !isTemporalProperty(parts->property))
      continue;
    bool clocked =
        parts->clock || parts->property.getDefiningOp<ltl::ClockOp>();
    error = {op.getLoc(),
             clocked ? "temporal statements in 'verif.bmc' are not supported "
                       "by the checker yet; check the circuit as a design"
                     : "a temporal statement in 'verif.bmc' needs a clock: "
                       "its cycles are the edges of the clock"};
    return failure();
  }
  return success();
}

// Copies the property of a statement into a function of `trees` whose
// arguments stand for the booleans it reads, so that traces can be judged
// on it once the design's copy has been rewritten.
static TemporalStatement keepProperty(ModuleOp trees, Operation *statement,
                                      const StatementParts &parts,
                                      Value property, unsigned index) {
  TemporalStatement kept;
  kept.kind = parts.kind;
  kept.label = parts.label ? parts.label->str()
                           : tosmt::formatLocation(statement->getLoc());
  llvm::SetVector<Operation *> ops;
  llvm::SetVector<Value> atoms;
  SmallVector<Value> work{property};
  while (!work.empty()) {
    Value value = work.pop_back_val();
    Operation *def = value.getDefiningOp();
    if (value.getType().isInteger(1) || !def ||
        !isa<ltl::LTLDialect>(def->getDialect())) {
      atoms.insert(value);
      continue;
    }
    if (ops.insert(def))
      llvm::append_range(work, def->getOperands());
  }
  if (parts.enable)
    atoms.insert(parts.enable);
  OpBuilder builder(trees.getContext());
  builder.setInsertionPointToEnd(trees.getBody());
  SmallVector<Type> types;
  for (Value atom : atoms)
    types.push_back(atom.getType());
  auto func = func::FuncOp::create(builder, statement->getLoc(),
                                   "property" + std::to_string(index),
                                   builder.getFunctionType(types, {}));
  Block *entry = func.addEntryBlock();
  IRMapping mapping;
  for (auto [atom, arg] : llvm::zip(atoms, entry->getArguments()))
    mapping.map(atom, arg);
  builder.setInsertionPointToEnd(entry);
  // Operands before users: the walk found users first.
  for (Operation *op : llvm::reverse(ops))
    builder.clone(*op, mapping);
  func::ReturnOp::create(builder, statement->getLoc());
  kept.property = mapping.lookup(property);
  kept.enable = parts.enable ? mapping.lookup(parts.enable) : Value();
  kept.atoms.assign(atoms.begin(), atoms.end());
  return kept;
}

FailureOr<TemporalLowering>
monitor::lowerTemporalStatements(Block &body, Value designClock,
                                 CircuitError &error) {
  MLIRContext *context = body.getParentOp()->getContext();
  TemporalLowering lowering;
  lowering.trees = ModuleOp::create(UnknownLoc::get(context));
  SmallVector<Operation *> statements;
  for (Operation &op : body)
    if (std::optional<StatementParts> parts = statementParts(&op);
        parts && isTemporalProperty(parts->property))
      statements.push_back(&op);
  if (statements.empty())
    return lowering;

  OpBuilder builder(context);
  if (!designClock) {
    builder.setInsertionPointToStart(&body);
    auto clock = verif::SymbolicValueOp::create(
        builder, body.getParentOp()->getLoc(), seq::ClockType::get(context),
        StringAttr());
    clock->setAttr(tosmt::kHiddenAttrName, builder.getUnitAttr());
    designClock = clock.getResult();
  }
  for (Operation *op : statements) {
    StatementParts parts = *statementParts(op);
    Value property = parts.property;
    Value clock = parts.clock;
    // An outer `ltl.clock` clocks the statement; it must agree with a
    // clocked form.
    if (auto clocking = property.getDefiningOp<ltl::ClockOp>()) {
      if (clock && (clocking.getClock() != clock ||
                    unsigned(clocking.getEdge()) != unsigned(*parts.edge))) {
        error = {clocking.getLoc(), "'ltl.clock' disagrees with the clock of "
                                    "the statement it is checked by"};
        return failure();
      }
      clock = clocking.getClock();
      property = clocking.getInput();
    }
    if (clock && tosmt::findClockRoot(clock).value != designClock) {
      error = {op->getLoc(),
               "a temporal statement is checked on the design clock; this "
               "one is clocked by another signal"};
      return failure();
    }
    if (parts.kind == StatementKind::Cover &&
        isa<ltl::PropertyType>(property.getType())) {
      error = {op->getLoc(), "a cover of a temporal property needs a "
                             "sequence, not a property"};
      return failure();
    }

    builder.setInsertionPoint(op);
    std::string name = parts.label ? parts.label->str() : "monitor";
    if (auto named = dyn_cast<NameLoc>(op->getLoc()); named && !parts.label)
      name = named.getName().str();
    MonitorBuilder monitor(builder, op->getLoc(), name, designClock, error);
    Value start = parts.enable ? parts.enable : monitor.constant(true);
    Value condition;
    if (parts.kind == StatementKind::Cover) {
      FailureOr<Automaton> sequence = monitor.sequence(property);
      if (failed(sequence))
        return failure();
      condition = monitor.matches(*sequence, start);
    } else {
      FailureOr<const Property *> p = monitor.property(property);
      if (failed(p))
        return failure();
      FailureOr<Value> failures = monitor.failures(**p, start);
      if (failed(failures))
        return failure();
      condition = monitor.notOf(*failures);
    }
    lowering.statements.push_back(keepProperty(
        *lowering.trees, op, parts, property, lowering.statements.size()));
    StringAttr label =
        parts.label ? builder.getStringAttr(*parts.label) : StringAttr();
    switch (parts.kind) {
    case StatementKind::Assert:
      verif::AssertOp::create(builder, op->getLoc(), condition, Value(), label);
      break;
    case StatementKind::Assume:
      verif::AssumeOp::create(builder, op->getLoc(), condition, Value(), label);
      break;
    case StatementKind::Cover:
      verif::CoverOp::create(builder, op->getLoc(), condition, Value(), label);
      break;
    }
    monitor.eraseUnusedConstants();
    op->erase();
  }
  // The temporal operations no statement reads any more.
  for (bool erased = true; erased;) {
    erased = false;
    for (Operation &op : llvm::make_early_inc_range(body))
      if (isa<ltl::LTLDialect>(op.getDialect()) &&
          !isa<ltl::BooleanConstantOp>(op) && op.use_empty()) {
        op.erase();
        erased = true;
      }
  }
  return lowering;
}
