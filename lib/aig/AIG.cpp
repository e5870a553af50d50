//===- AIG.cpp - And-inverter graphs --------------------------------------===//

#include "aig/AIG.h"

#include <algorithm>
#include <optional>
#include <utility>

using namespace orvane::aig;

// Builds and-inverter graphs with folding and shared nodes, simulates them step by step, and cuts
// them down to what their properties read. newVar extends kinds, indices and fanins together, and
// the constructor calls it first so that the constant is variable 0. mkAnd gets finished operands
// before it numbers a node, so fanins are older than the node that reads them; Simulator::evaluate
// and coneOfInfluence walk the variables in that order. Latches close the loops: addLatch comes
// first, and setNext may later point at newer nodes.
AIG::AIG() { newVar(VarKind::Constant, 0); }

// The index counts within one kind, so for a latch it is the place in latches. Inputs and latches
// get two unused fanin slots as well, which keeps the fanins of variable v at 2v and 2v + 1.
uint32_t AIG::newVar(VarKind kind, unsigned index) {
  uint32_t var = kinds.size();
  kinds.push_back(kind);
  fanins.push_back(Lit());
  fanins.push_back(Lit());
  indices.push_back(index);
  return var;
}

Lit AIG::mkAnd(Lit a, Lit b) {
  // Sorting gives a & b and b & a the same key. It also brings a constant operand to a, so the
  // constant tests below look at a alone.
  if (b < a)
    std::swap(a, b);
  if (a == Lit::falseLit())
    return a;
  if (a == Lit::trueLit() || a == b)
    return b;
  if (a == !b)
    return Lit::falseLit();
  // This comes before the table is touched because twoLevel may call mkAnd again, and that call
  // can insert entries of its own.
  if (std::optional<Lit> simpler = twoLevel(a, b))
    return *simpler;
  uint64_t key = uint64_t(a.code()) << 32 | b.code();
  // The 0 holds the place until the variable is known. Nothing between here and the write through
  // the iterator changes the table, so the iterator stays valid.
  auto [it, inserted] = strash.try_emplace(key, 0);
  if (!inserted)
    return Lit::make(it->second);
  uint32_t var = newVar(VarKind::And, numAndNodes++);
  fanins[var * 2] = a;
  fanins[var * 2 + 1] = b;
  it->second = var;
  return Lit::make(var);
}

// The rules that look one level into operands that are AND nodes:
// contradiction, idempotence, subsumption, substitution and resolution.
// Bit-blasting leaves many such pairs (a mux of a constant, a comparison
// under its own condition), and each rule removes a node.
std::optional<Lit> AIG::twoLevel(Lit a, Lit b) {
  auto node = [&](Lit l, Lit &x, Lit &y) {
    if (kinds[l.var()] != VarKind::And)
      return false;
    x = fanins[l.var() * 2];
    y = fanins[l.var() * 2 + 1];
    return true;
  };
  Lit x, y, u, v;
  bool aNode = node(a, x, y), bNode = node(b, u, v);
  // The rules below take a as the AND node. The second pass swaps the two operands and their
  // fanins to try the same rules on b.
  for (int side = 0; side < 2; ++side) {
    if (aNode && !a.negated()) {
      // a = x & y.
      if (b == !x || b == !y)
        return Lit::falseLit();
      if (b == x || b == y)
        return a;
      if (bNode && !b.negated() && (u == !x || u == !y || v == !x || v == !y))
        return Lit::falseLit();
      // Here b is !(u & v). If u or v is the opposite of x or y, a being true makes u & v false,
      // so b follows from a and drops out.
      if (bNode && b.negated() && (u == !x || u == !y || v == !x || v == !y))
        return a;
    }
    if (aNode && a.negated()) {
      // a = !(x & y).
      if (b == !x || b == !y)
        return b;
      // x & !(x & y) equals x & !y. The recursion ends because the node a is replaced by its own
      // fanin, an older variable.
      if (b == x)
        return mkAnd(b, !y);
      if (b == y)
        return mkAnd(b, !x);
      // !(x & y) & !(x & !y) is !x, whatever y is.
      if (bNode && b.negated() && ((x == u && y == !v) || (x == v && y == !u)))
        return !x;
      if (bNode && b.negated() && ((y == u && x == !v) || (y == v && x == !u)))
        return !y;
    }
    std::swap(a, b);
    std::swap(aNode, bNode);
    std::swap(x, u);
    std::swap(y, v);
  }
  return std::nullopt;
}

Lit AIG::mkXor(Lit a, Lit b) {
  if (a.isConstant())
    return b ^ (a == Lit::trueLit());
  if (b.isConstant())
    return a ^ (b == Lit::trueLit());
  if (a == b)
    return Lit::falseLit();
  if (a == !b)
    return Lit::trueLit();
  return mkOr(mkAnd(a, !b), mkAnd(!a, b));
}

Lit AIG::mkIte(Lit c, Lit t, Lit e) {
  if (c == Lit::trueLit() || t == e)
    return t;
  if (c == Lit::falseLit())
    return e;
  // The sides are opposites, so the result is t when c is true and !t when it is false, which is c
  // xnor t.
  if (t == !e)
    return mkXnor(c, t);
  // A constant or the condition itself on either side is one node.
  if (t == Lit::trueLit() || t == c)
    return mkOr(c, e);
  if (t == Lit::falseLit() || t == !c)
    return mkAnd(!c, e);
  if (e == Lit::trueLit() || e == !c)
    return mkOr(!c, t);
  if (e == Lit::falseLit() || e == c)
    return mkAnd(c, t);
  return mkOr(mkAnd(c, t), mkAnd(!c, e));
}

Lit AIG::addInput() {
  uint32_t var = newVar(VarKind::Input, inputVars.size());
  inputVars.push_back(var);
  return Lit::make(var);
}

Lit AIG::addLatch(Init init) {
  uint32_t var = newVar(VarKind::Latch, latches.size());
  latches.push_back({var, Lit::falseLit(), init});
  return Lit::make(var);
}

void AIG::setNext(unsigned latchIndex, Lit next) {
  latches[latchIndex].next = next;
}

// One pass is enough because fanins have lower numbers than their node. Both vectors must cover
// all inputs and latches, as their sizes are not checked here.
void Simulator::evaluate(const std::vector<bool> &inputs,
                         const std::vector<bool> &latchValues) {
  values[0] = 0;
  for (unsigned i = 0; i < aig.numInputs(); ++i)
    values[aig.inputVars[i]] = inputs[i];
  for (unsigned i = 0; i < aig.numLatches(); ++i)
    values[aig.latches[i].var] = latchValues[i];
  for (uint32_t v = 1, e = aig.numVars(); v < e; ++v)
    if (aig.kind(v) == VarKind::And)
      values[v] = valueOf(aig.fanin0(v)) && valueOf(aig.fanin1(v));
}

// Reads the values of the last evaluate call, which must come first, and leaves them unchanged.
std::vector<bool> Simulator::nextState() const {
  std::vector<bool> next(aig.numLatches());
  for (unsigned i = 0; i < aig.numLatches(); ++i)
    next[i] = valueOf(aig.latches[i].next);
  return next;
}

std::vector<bool> orvane::aig::initialState(const AIG &aig,
                                            const std::vector<bool> &free) {
  std::vector<bool> state(aig.numLatches());
  for (unsigned i = 0; i < aig.numLatches(); ++i) {
    Init init = aig.latches[i].init;
    state[i] = init == Init::Free ? free[i] : init == Init::One;
  }
  return state;
}

bool orvane::aig::replays(const AIG &aig, const Counterexample &cex,
                          std::string *why) {
  auto fail = [&](std::string message) {
    if (why)
      *why = std::move(message);
    return false;
  };
  if (cex.initialLatches.size() != aig.numLatches())
    return fail("the initial state has the wrong size");
  if (cex.inputs.empty())
    return fail("the run has no step");
  // The claimed state also serves as the choice for free latches, so those agree with themselves
  // and a mismatch can come only from a latch fixed to zero or one.
  if (initialState(aig, cex.initialLatches) != cex.initialLatches)
    return fail("the initial state disagrees with the initial values");
  Simulator sim(aig);
  std::vector<bool> state = cex.initialLatches;
  for (unsigned k = 0; k < cex.inputs.size(); ++k) {
    if (cex.inputs[k].size() != aig.numInputs())
      return fail("the inputs of step " + std::to_string(k) +
                  " have the wrong size");
    sim.evaluate(cex.inputs[k], state);
    for (Lit c : aig.constraints)
      if (!sim.valueOf(c))
        return fail("a constraint is false at step " + std::to_string(k));
    // This leaves the simulator's values alone, so after the loop they still belong to the last
    // step, where the bad literals are read.
    state = sim.nextState();
  }
  for (Lit b : aig.bads)
    if (sim.valueOf(b))
      return true;
  return fail("no bad literal is true at the last step");
}

Reduced orvane::aig::coneOfInfluence(const AIG &aig, LatchOrder order) {
  // Marks the variables that the roots read, then rebuilds them in variable
  // order so that fanins stay older than their nodes.
  std::vector<uint8_t> used(aig.numVars(), 0);
  std::vector<uint32_t> work;
  auto visit = [&](Lit lit) {
    if (!used[lit.var()]) {
      used[lit.var()] = 1;
      work.push_back(lit.var());
    }
  };
  for (Lit b : aig.bads)
    visit(b);
  for (Lit c : aig.constraints)
    visit(c);
  while (!work.empty()) {
    uint32_t v = work.back();
    work.pop_back();
    switch (aig.kind(v)) {
    case VarKind::And:
      visit(aig.fanin0(v));
      visit(aig.fanin1(v));
      break;
    case VarKind::Latch:
      // A latch depends on what fed it one step earlier, so the walk goes on through its next
      // literal. The used marks end it on loops.
      visit(aig.latches[aig.indexOf(v)].next);
      break;
    default:
      break;
    }
  }

  Reduced out;
  std::vector<Lit> map(aig.numVars(), Lit::falseLit());
  auto mapped = [&](Lit lit) { return map[lit.var()] ^ lit.negated(); };
  auto addLatch = [&](uint32_t v) {
    map[v] = out.aig.addLatch(aig.latches[aig.indexOf(v)].init);
    out.latchOrigin.push_back(aig.indexOf(v));
  };
  for (uint32_t v = 1; v < aig.numVars(); ++v) {
    if (!used[v])
      continue;
    switch (aig.kind(v)) {
    case VarKind::Input:
      map[v] = out.aig.addInput();
      out.inputOrigin.push_back(aig.indexOf(v));
      break;
    case VarKind::Latch:
      // In the other order, the first used latch adds the whole set and later ones find
      // latchOrigin filled. Used latches 0, 2 and 5 become 2, 1 and 0. AND nodes that read any of
      // them come later in the walk.
      if (order == LatchOrder::Kept) {
        addLatch(v);
        break;
      }
      // All of them at the first one, from the last down.
      if (out.latchOrigin.empty())
        for (unsigned i = aig.numLatches(); i-- > 0;)
          if (used[aig.latches[i].var])
            addLatch(aig.latches[i].var);
      break;
    case VarKind::And:
      map[v] = out.aig.mkAnd(mapped(aig.fanin0(v)), mapped(aig.fanin1(v)));
      break;
    case VarKind::Constant:
      break;
    }
  }
  // Next literals wait until the map is complete, since a latch may read nodes newer than itself.
  for (unsigned i = 0; i < out.latchOrigin.size(); ++i)
    out.aig.setNext(i, mapped(aig.latches[out.latchOrigin[i]].next));
  for (Lit b : aig.bads)
    out.aig.addBad(mapped(b));
  for (Lit c : aig.constraints)
    out.aig.addConstraint(mapped(c));
  return out;
}
