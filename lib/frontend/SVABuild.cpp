//===- SVABuild.cpp - Concurrent assertions as ltl operations -------------===//
//
// Most properties map one operator to one `ltl` operation. Two things have
// no operation of their own and are built from fixed-offset alternatives: a
// sequence is, exactly, the `or` of its ways of matching with every boolean
// at a fixed cycle from the start (`##[1:2] b` is `##1 b or ##2 b`).
//
// - `a ##0 b` (and `##[0:N]` between sequences): in an alternative, the
//   booleans of one cycle are simply and-ed.
// - `disable iff (d)`: an attempt from i that would fail at j is cancelled
//   when d is 1 at some cycle of [i, j]. In an alternative, a boolean read at
//   cycle t = i + k becomes `b || d somewhere in [t-k, t]`: until d comes,
//   the alternative fails where it failed; from d on nothing of it can fail.
//   A property that fails at j fails there through the alternative that
//   failed last, and that one reads its window up to j, so the attempt fails
//   exactly when it is not cancelled. The consequent of an implication is
//   built once per length of the antecedent's alternatives, its windows
//   reaching back to the attempt's start. For a cover, a boolean becomes
//   `b && no d in [t-k, t]`: a match ends with a boolean at its last cycle,
//   whose window is the whole match.
// The windows are a chain of registers on the design clock.
//
//===----------------------------------------------------------------------===//

#include "frontend/SVA.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqDialect.h"
#include "seq/SeqOps.h"
#include "tosmt/Circuit.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/StringMap.h"

#include <map>

using namespace mlir;
using namespace orvane;
using namespace orvane::frontend::sva;
using llvm::StringRef;

namespace {

/// Booleans at fixed cycles from the start; the match is [i, i + length].
struct Alternative {
  unsigned length = 0;
  llvm::SmallVector<std::pair<unsigned, unsigned>, 4> leaves; // cycle, leaf
};

constexpr size_t maxAlternatives = 256;
constexpr size_t maxBooleans = 4096;
constexpr unsigned maxWindow = 1024;

enum class Mode { Plain, Assertion, Cover };

class PropertyBuilder {
public:
  PropertyBuilder(OpBuilder &b, Location loc, Value clock,
                  llvm::ArrayRef<Value> leaves, Value disable,
                  std::string &error)
      : b(b), loc(loc), clock(clock), leaves(leaves), disable(disable),
        error(error) {}

  Value direct(const Node &n);
  Value sequenceDirect(const Node &n);
  bool expand(const Node &n, std::vector<Alternative> &out);
  Value property(const Node &n, unsigned base, Mode mode);
  Value sequence(const Node &n, unsigned base, Mode mode);

private:
  OpBuilder &b;
  Location loc;
  Value clock;
  llvm::ArrayRef<Value> leaves;
  Value disable;
  std::string &error;
  Value trueValue;
  std::vector<Value> windows;

  Value constantTrue() {
    if (!trueValue)
      trueValue = hw::ConstantOp::create(b, loc, b.getI1Type(),
                                         b.getIntegerAttr(b.getI1Type(), 1));
    return trueValue;
  }
  Value delay(Value v, unsigned lo, unsigned hi) {
    if (lo == 0 && hi == 0)
      return v;
    return ltl::DelayOp::create(
        b, loc, v, lo, hi > lo ? b.getI64IntegerAttr(hi - lo) : IntegerAttr());
  }
  Value window(unsigned width);
  Value alternative(const Alternative &a, unsigned base, Mode mode);
  bool fail(std::string message) {
    if (error.empty())
      error = std::move(message);
    return false;
  }
};

} // namespace

Value PropertyBuilder::sequenceDirect(const Node &n) {
  switch (n.kind) {
  case NodeKind::Boolean:
    return leaves[n.leaf];
  case NodeKind::Delay:
    return delay(sequenceDirect(*n.operands[0]), n.lo, n.hi);
  case NodeKind::Concat: {
    // `a ##N b` is `a` then, N-1 cycles on, `b` (fused `##0` is expanded).
    Value a = sequenceDirect(*n.operands[0]);
    Value rest = delay(sequenceDirect(*n.operands[1]), n.lo - 1, n.hi - 1);
    return ltl::ConcatOp::create(b, loc, ValueRange{a, rest});
  }
  case NodeKind::Repeat:
    return ltl::RepeatOp::create(b, loc, sequenceDirect(*n.operands[0]), n.lo,
                                 n.hi > n.lo ? b.getI64IntegerAttr(n.hi - n.lo)
                                             : IntegerAttr());
  case NodeKind::SequenceAnd:
  case NodeKind::SequenceOr: {
    Value x = sequenceDirect(*n.operands[0]);
    Value y = sequenceDirect(*n.operands[1]);
    if (n.kind == NodeKind::SequenceAnd)
      return ltl::AndOp::create(b, loc, ValueRange{x, y});
    return ltl::OrOp::create(b, loc, ValueRange{x, y});
  }
  default:
    return direct(n);
  }
}

Value PropertyBuilder::direct(const Node &n) {
  switch (n.kind) {
  case NodeKind::Implication: {
    Value antecedent = sequenceDirect(*n.operands[0]);
    if (!n.overlapping)
      antecedent =
          ltl::ConcatOp::create(b, loc, ValueRange{antecedent, constantTrue()});
    return ltl::ImplicationOp::create(b, loc, antecedent,
                                      direct(*n.operands[1]));
  }
  case NodeKind::Not:
    return ltl::NotOp::create(b, loc, sequenceDirect(*n.operands[0]));
  case NodeKind::PropertyAnd:
  case NodeKind::PropertyOr: {
    Value x = direct(*n.operands[0]);
    Value y = direct(*n.operands[1]);
    if (n.kind == NodeKind::PropertyAnd)
      return ltl::AndOp::create(b, loc, ValueRange{x, y});
    return ltl::OrOp::create(b, loc, ValueRange{x, y});
  }
  default:
    return sequenceDirect(n);
  }
}

bool PropertyBuilder::expand(const Node &n, std::vector<Alternative> &out) {
  out.clear();
  auto shifted = [](Alternative a, unsigned by) {
    for (auto &leaf : a.leaves)
      leaf.first += by;
    a.length += by;
    return a;
  };
  auto joined = [&](const Alternative &x, const Alternative &y,
                    unsigned start) {
    Alternative a = x;
    for (auto leaf : y.leaves)
      a.leaves.push_back({leaf.first + start, leaf.second});
    a.length = std::max(x.length, start + y.length);
    return a;
  };
  auto tooMany = [&] {
    size_t booleans = 0;
    for (const Alternative &a : out)
      booleans += a.leaves.size();
    if (out.size() > maxAlternatives || booleans > maxBooleans)
      return !fail("the property has too many ways to match to be built "
                   "with `disable iff` or `##0` (more than " +
                   std::to_string(maxAlternatives) + ")");
    return false;
  };
  std::vector<Alternative> x, y;
  switch (n.kind) {
  case NodeKind::Boolean:
    out.push_back({0, {{0, n.leaf}}});
    return true;
  case NodeKind::Delay:
    if (!expand(*n.operands[0], x))
      return false;
    for (unsigned d = n.lo; d <= n.hi; ++d)
      for (const Alternative &a : x) {
        out.push_back(shifted(a, d));
        if (tooMany())
          return false;
      }
    return true;
  case NodeKind::Concat:
    if (!expand(*n.operands[0], x) || !expand(*n.operands[1], y))
      return false;
    for (const Alternative &a : x)
      for (unsigned d = n.lo; d <= n.hi; ++d)
        for (const Alternative &c : y) {
          out.push_back(joined(a, c, a.length + d));
          if (tooMany())
            return false;
        }
    return true;
  case NodeKind::Repeat: {
    if (!expand(*n.operands[0], x))
      return false;
    std::vector<Alternative> current = x;
    for (unsigned count = 1; count <= n.hi; ++count) {
      if (count >= n.lo)
        for (const Alternative &a : current) {
          out.push_back(a);
          if (tooMany())
            return false;
        }
      if (count == n.hi)
        break;
      std::vector<Alternative> next;
      for (const Alternative &a : current)
        for (const Alternative &c : x) {
          next.push_back(joined(a, c, a.length + 1));
          if (next.size() > maxAlternatives)
            return fail("the property has too many ways to match to be built "
                        "with `disable iff` or `##0` (more than " +
                        std::to_string(maxAlternatives) + ")");
        }
      current = std::move(next);
    }
    return true;
  }
  case NodeKind::SequenceOr:
    if (!expand(*n.operands[0], x) || !expand(*n.operands[1], y))
      return false;
    out = x;
    out.insert(out.end(), y.begin(), y.end());
    return !tooMany();
  case NodeKind::SequenceAnd:
    if (!expand(*n.operands[0], x) || !expand(*n.operands[1], y))
      return false;
    for (const Alternative &a : x)
      for (const Alternative &c : y) {
        out.push_back(joined(a, c, 0));
        if (tooMany())
          return false;
      }
    return true;
  default:
    return fail("a property where a sequence is expected");
  }
}

// 1 when the disable was 1 at some cycle of the last `width + 1`.
Value PropertyBuilder::window(unsigned width) {
  if (windows.empty())
    windows.push_back(disable);
  while (windows.size() <= width) {
    auto reg =
        seq::CompRegOp::create(b, loc, b.getI1Type(), windows.back(), clock,
                               b.getIntegerAttr(b.getI1Type(), 0));
    // The disable's history is the statement's, not the design's.
    reg->setAttr(tosmt::kHiddenAttrName, b.getUnitAttr());
    windows.push_back(arith::OrIOp::create(b, loc, disable, reg));
  }
  return windows[width];
}

Value PropertyBuilder::alternative(const Alternative &a, unsigned base,
                                   Mode mode) {
  std::vector<Value> cycles(a.length + 1);
  for (auto [cycle, leaf] : a.leaves) {
    Value v = leaves[leaf];
    if (disable && mode != Mode::Plain) {
      if (base + cycle > maxWindow) {
        fail("`disable iff` over a property longer than " +
             std::to_string(maxWindow) + " cycles is not supported");
        return Value();
      }
      Value w = window(base + cycle);
      if (mode == Mode::Assertion) {
        v = arith::OrIOp::create(b, loc, v, w);
      } else {
        Value notW = arith::XOrIOp::create(b, loc, w, constantTrue());
        v = arith::AndIOp::create(b, loc, v, notW);
      }
    }
    Value &slot = cycles[cycle];
    slot = slot ? Value(arith::AndIOp::create(b, loc, slot, v)) : v;
  }
  for (Value &slot : cycles)
    if (!slot)
      slot = constantTrue();
  if (cycles.size() == 1)
    return cycles[0];
  return ltl::ConcatOp::create(b, loc, cycles);
}

Value PropertyBuilder::sequence(const Node &n, unsigned base, Mode mode) {
  std::vector<Alternative> alternatives;
  if (!expand(n, alternatives))
    return Value();
  llvm::SmallVector<Value> values;
  for (const Alternative &a : alternatives) {
    Value v = alternative(a, base, mode);
    if (!v)
      return Value();
    values.push_back(v);
  }
  if (values.size() == 1)
    return values[0];
  return ltl::OrOp::create(b, loc, values);
}

Value PropertyBuilder::property(const Node &n, unsigned base, Mode mode) {
  switch (n.kind) {
  case NodeKind::Implication: {
    std::vector<Alternative> alternatives;
    if (!expand(*n.operands[0], alternatives))
      return Value();
    // The consequent's windows start at the attempt's start, so it is built
    // once per length of the antecedent.
    std::map<unsigned, llvm::SmallVector<Value>> byLength;
    for (const Alternative &a : alternatives)
      byLength[a.length].push_back(alternative(a, base, Mode::Plain));
    llvm::SmallVector<Value> parts;
    for (auto &[length, values] : byLength) {
      Value antecedent = values.size() == 1
                             ? values[0]
                             : Value(ltl::OrOp::create(b, loc, values));
      unsigned start = length;
      if (!n.overlapping) {
        antecedent = ltl::ConcatOp::create(
            b, loc, ValueRange{antecedent, constantTrue()});
        ++start;
      }
      Value consequent = property(*n.operands[1], base + start, mode);
      if (!consequent)
        return Value();
      parts.push_back(
          ltl::ImplicationOp::create(b, loc, antecedent, consequent));
    }
    if (parts.size() == 1)
      return parts[0];
    return ltl::AndOp::create(b, loc, parts);
  }
  case NodeKind::Not: {
    // Fails where a match ends: under `disable iff`, a match that saw the
    // disable is no match, as for a cover.
    Value s = sequence(*n.operands[0], base,
                       mode == Mode::Assertion ? Mode::Cover : mode);
    if (!s)
      return Value();
    return ltl::NotOp::create(b, loc, s);
  }
  case NodeKind::PropertyAnd:
  case NodeKind::PropertyOr: {
    Value x = property(*n.operands[0], base, mode);
    Value y = x ? property(*n.operands[1], base, mode) : Value();
    if (!y)
      return Value();
    if (n.kind == NodeKind::PropertyAnd)
      return ltl::AndOp::create(b, loc, ValueRange{x, y});
    return ltl::OrOp::create(b, loc, ValueRange{x, y});
  }
  default:
    return sequence(n, base, mode);
  }
}

// One statement, its wires under `prefix` (an instance's path, `u1.`).
static bool buildOne(OpBuilder &b, Value clock, const Statement &s,
                     const std::string &prefix, StringRef fileName,
                     const llvm::StringMap<Value> &wires, std::string &error) {
  MLIRContext *context = b.getContext();
  if (!s.file.empty())
    fileName = s.file;
  std::string where = fileName.str() + ":" + std::to_string(s.line) + ":" +
                      std::to_string(s.column) + ": ";
  Location loc = FileLineColLoc::get(context, fileName, s.line, s.column);
  auto find = [&](const std::string &wire, const std::string &text,
                  Value &out) {
    std::string name = prefix + wire;
    out = wires.lookup(name);
    if (!out) {
      error =
          where + "the design has no wire `" + name + "` for `" + text + "`";
      return false;
    }
    if (!out.getType().isInteger(1)) {
      error =
          where + "the wire `" + name + "` for `" + text + "` is not one bit";
      return false;
    }
    return true;
  };
  llvm::SmallVector<Value> leaves(s.leaves.size());
  for (size_t k = 0; k < s.leaves.size(); ++k)
    if (!find(s.leaves[k], s.leafText[k], leaves[k]))
      return false;
  Value disable;
  if (!s.disable.empty() && !find(s.disable, "disable iff", disable))
    return false;
  if ((disable || s.property->fuses()) && !clock) {
    error = where + "the design has no clock for the registers of "
                    "`disable iff`";
    return false;
  }
  std::string message;
  PropertyBuilder builder(b, loc, clock, leaves, disable, message);
  Value p;
  if (!disable && !s.property->fuses())
    p = builder.direct(*s.property);
  else if (s.kind == StatementKind::Cover)
    p = builder.sequence(*s.property, 0, Mode::Cover);
  else
    p = builder.property(*s.property, 0, Mode::Assertion);
  if (!p) {
    error = where + message;
    return false;
  }
  // An instance's statements are told apart by its path.
  std::string name = s.label;
  if (!prefix.empty())
    name = prefix + (name.empty() ? "line " + std::to_string(s.line) : name);
  StringAttr label = name.empty() ? StringAttr() : b.getStringAttr(name);
  switch (s.kind) {
  case StatementKind::Assert:
    verif::AssertOp::create(b, loc, p, Value(), label);
    break;
  case StatementKind::Assume:
    verif::AssumeOp::create(b, loc, p, Value(), label);
    break;
  case StatementKind::Cover:
    verif::CoverOp::create(b, loc, p, Value(), label);
    break;
  }
  return true;
}

// The instances of `s` in the flattened design: the prefixes (`u1.`) under
// which its first leaf's wire stands; the top's own wires have none.
static std::vector<std::string>
instancesOf(const Statement &s, StringRef top,
            const llvm::StringMap<Value> &wires) {
  std::vector<std::string> prefixes;
  if (s.module == top || s.leaves.empty()) {
    // One that the preprocessor left out (`ifdef`) has none of its wires:
    // Yosys never saw it.
    if (s.leaves.empty() || llvm::any_of(s.leaves, [&](const std::string &w) {
          return wires.count(w) != 0;
        }))
      prefixes.push_back("");
    return prefixes;
  }
  StringRef key = s.leaves.front();
  for (const auto &entry : wires) {
    StringRef name = entry.getKey();
    if (name.size() > key.size() && name.ends_with(key) &&
        name[name.size() - key.size() - 1] == '.')
      prefixes.push_back(name.drop_back(key.size()).str());
  }
  llvm::sort(prefixes);
  return prefixes;
}

bool orvane::frontend::sva::buildStatements(
    Operation *module, llvm::ArrayRef<Statement> statements, StringRef fileName,
    StringRef top, const llvm::StringMap<Value> &wires, std::string &error) {
  if (module->getNumRegions() != 1 || module->getRegion(0).empty()) {
    error = "the design has no body to put the assertions in";
    return false;
  }
  Block &body = module->getRegion(0).front();
  Value clock;
  for (BlockArgument arg : body.getArguments())
    if (isa<seq::ClockType>(arg.getType())) {
      if (clock) {
        error = "the design has more than one clock";
        return false;
      }
      clock = arg;
    }
  OpBuilder b(module->getContext());
  b.setInsertionPointToEnd(&body);
  for (const Statement &s : statements)
    for (const std::string &prefix : instancesOf(s, top, wires))
      if (!buildOne(b, clock, s, prefix, fileName, wires, error))
        return false;
  return true;
}

llvm::StringMap<Value> orvane::frontend::sva::namedValues(Operation *module) {
  llvm::StringMap<Value> names;
  auto record = [&](Location loc, Value v) {
    if (auto named = dyn_cast<NameLoc>(loc))
      names.try_emplace(named.getName().getValue(), v);
  };
  for (Region &region : module->getRegions())
    for (Block &block : region) {
      for (BlockArgument arg : block.getArguments())
        record(arg.getLoc(), arg);
      for (Operation &op : block)
        if (op.getNumResults() == 1)
          record(op.getLoc(), op.getResult(0));
    }
  return names;
}
