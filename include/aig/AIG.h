//===- AIG.h - And-inverter graphs ------------------------------*- C++ -*-===//
//
// The bit-level form of a sequential circuit that the SAT-based engines
// (IC3/PDR, BMC) work on. Free of MLIR and LLVM so that it can be used, and
// tested, on its own.
//
// A variable is the constant (variable 0), an input, a latch or an AND node;
// a literal is `var * 2 + negated`, so literal 0 is false and 1 is true. AND
// nodes are hashed structurally and simplified as they are made, so building
// the same function twice gives the same literal. Every AND node's fanins
// are older variables: the variable order is a topological order.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_AIG_H
#define ORVANE_AIG_AIG_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::aig {

/// The most variables a graph may have: a literal's code must fit 32 bits,
/// and this leaves room for what is built between two looks at the count.
constexpr uint64_t kMaxVars = uint64_t(1) << 30;

/// A possibly negated variable.
class Lit {
public:
  constexpr Lit() = default;
  static constexpr Lit fromCode(uint32_t code) { return Lit(code); }
  static constexpr Lit make(uint32_t var, bool negated = false) {
    return Lit(var * 2 + (negated ? 1 : 0));
  }
  static constexpr Lit falseLit() { return Lit(0); }
  static constexpr Lit trueLit() { return Lit(1); }

  constexpr uint32_t code() const { return code_; }
  constexpr uint32_t var() const { return code_ >> 1; }
  constexpr bool negated() const { return code_ & 1; }
  constexpr bool isConstant() const { return code_ < 2; }
  constexpr Lit operator!() const { return Lit(code_ ^ 1); }
  /// `*this` negated when `negate`.
  constexpr Lit operator^(bool negate) const {
    return Lit(code_ ^ (negate ? 1 : 0));
  }
  constexpr bool operator==(Lit o) const { return code_ == o.code_; }
  constexpr bool operator!=(Lit o) const { return code_ != o.code_; }
  constexpr bool operator<(Lit o) const { return code_ < o.code_; }

private:
  constexpr explicit Lit(uint32_t code) : code_(code) {}
  uint32_t code_ = 0;
};

/// The value of a latch at the first step.
enum class Init : uint8_t { Zero, One, Free };

struct Latch {
  /// The latch's variable.
  uint32_t var;
  /// Its value at the next step (set with `AIG::setNext`).
  Lit next;
  Init init;
};

enum class VarKind : uint8_t { Constant, Input, Latch, And };

/// A sequential circuit as an and-inverter graph. A run is a sequence of
/// steps; at each step every input takes a free value, the constraints must
/// all hold (runs where one does not are not considered, from that step on),
/// and the run fails at the first step where a bad literal is true.
class AIG {
public:
  AIG();

  /// The AND of `a` and `b`, simplified: constants fold, `x & x` is `x`,
  /// `x & !x` is false, and an existing node with the same fanins is reused.
  Lit mkAnd(Lit a, Lit b);
  Lit mkOr(Lit a, Lit b) { return !mkAnd(!a, !b); }
  Lit mkXor(Lit a, Lit b);
  Lit mkXnor(Lit a, Lit b) { return !mkXor(a, b); }
  Lit mkImplies(Lit a, Lit b) { return mkOr(!a, b); }
  /// `c ? t : e`.
  Lit mkIte(Lit c, Lit t, Lit e);

  /// A new input; its index is `numInputs() - 1` afterwards.
  Lit addInput();
  /// A new latch whose next value is false until `setNext`.
  Lit addLatch(Init init);
  void setNext(unsigned latchIndex, Lit next);
  void addConstraint(Lit lit) { constraints.push_back(lit); }
  void addBad(Lit lit) { bads.push_back(lit); }

  unsigned numVars() const { return kinds.size(); }
  unsigned numInputs() const { return inputVars.size(); }
  unsigned numLatches() const { return latches.size(); }
  unsigned numAnds() const { return numAndNodes; }
  VarKind kind(uint32_t var) const { return kinds[var]; }
  /// The fanins of AND variable `var`.
  Lit fanin0(uint32_t var) const { return fanins[var * 2]; }
  Lit fanin1(uint32_t var) const { return fanins[var * 2 + 1]; }
  /// The index of input or latch variable `var` among the inputs or latches.
  unsigned indexOf(uint32_t var) const { return indices[var]; }
  Lit input(unsigned i) const { return Lit::make(inputVars[i]); }
  Lit latchLit(unsigned i) const { return Lit::make(latches[i].var); }

  std::vector<uint32_t> inputVars;
  std::vector<Latch> latches;
  std::vector<Lit> constraints;
  std::vector<Lit> bads;

private:
  uint32_t newVar(VarKind kind, unsigned index);
  std::optional<Lit> twoLevel(Lit a, Lit b);

  std::vector<VarKind> kinds;
  std::vector<Lit> fanins;
  std::vector<unsigned> indices;
  unsigned numAndNodes = 0;
  std::unordered_map<uint64_t, uint32_t> strash;
};

/// Values of the literals of `aig` at one step: `value[var]` for every
/// variable, from the inputs' and latches' values. Constraints and bad
/// literals are read off with `valueOf`.
class Simulator {
public:
  explicit Simulator(const AIG &aig) : aig(aig), values(aig.numVars(), 0) {}
  /// Sets the inputs and latches, then evaluates every AND node.
  void evaluate(const std::vector<bool> &inputs,
                const std::vector<bool> &latches);
  bool valueOf(Lit lit) const { return values[lit.var()] ^ lit.negated(); }
  /// The latches' values at the next step.
  std::vector<bool> nextState() const;

private:
  const AIG &aig;
  std::vector<uint8_t> values;
};

/// The values of a latch vector at the first step: the initial values, and
/// `free` for the free latches.
std::vector<bool> initialState(const AIG &aig, const std::vector<bool> &free);

/// A failing run: the latches' values at step 0 and the inputs at every
/// step up to and including the failing one.
struct Counterexample {
  std::vector<bool> initialLatches;
  std::vector<std::vector<bool>> inputs;
  /// The last step, where a bad literal is true.
  unsigned length() const { return inputs.size(); }
};

/// Replays `cex` on `aig` by simulation: true when the initial latch values
/// agree with the latches' initial values, every constraint holds at every
/// step and some bad literal is true at the last step.
/// `why`, when given, says what went wrong.
bool replays(const AIG &aig, const Counterexample &cex,
             std::string *why = nullptr);

/// `aig` cut down to what can reach a bad literal or a constraint.
struct Reduced {
  AIG aig;
  /// `latchOrigin[i]`, `inputOrigin[i]`: the index in the original AIG of
  /// latch or input i of `aig`.
  std::vector<unsigned> latchOrigin, inputOrigin;
};
/// The order of the latches in a reduced AIG. The engines' heuristics
/// (which literal of a cube to drop first, which variable to decide first)
/// follow it, and on some designs one order proves in seconds what the
/// other does not within minutes: a portfolio runs both.
enum class LatchOrder { Kept, Reversed };

/// The cone of influence of the bad literals and the constraints: the
/// latches and inputs that they read, transitively through the latches'
/// next values, and the AND nodes between them. The others cannot change
/// whether a bad literal is reachable.
Reduced coneOfInfluence(const AIG &aig, LatchOrder order = LatchOrder::Kept);

} // namespace orvane::aig

#endif // ORVANE_AIG_AIG_H
