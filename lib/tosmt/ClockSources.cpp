//===- ClockSources.cpp - Registers on clocks other than the design's -----===//
//
// The engines step a design one cycle at a time, every register latching at
// every cycle. A register on a constant clock never latches, and one on a
// clock made from a data signal latches only in the cycles where that signal
// has its edge; both are rewritten here into registers on the design clock,
// so that every engine and the evaluator see one clock:
//
// - on a constant clock, the register feeds itself back and keeps its start
//   value;
// - on a signal `s`, the value in cycle k+1 depends on `s` in cycle k+1, which
//   the state of cycle k does not determine. The register therefore takes a
//   fresh value every cycle, and a hidden assumption pins it to what it must
//   be: its data input of the previous cycle where `s` had its edge in
//   between, its previous value otherwise. Hidden registers keep the previous
//   cycle's signal, data and value, and one flag marks the first cycle, where
//   the register holds its start value.
//
// The rewrite runs on a copy of the design; the values it adds are marked
// hidden and left out of counterexamples.
//
//===----------------------------------------------------------------------===//
#include "tosmt/Circuit.h"

#include "hw/HWOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/Builders.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::tosmt;

ClockRoot tosmt::findClockRoot(Value clock) {
  ClockRoot root{clock, false};
  while (true) {
    Operation *def = root.value.getDefiningOp();
    if (auto from = dyn_cast_or_null<seq::FromClockOp>(def)) {
      root.value = from.getInput();
    } else if (auto to = dyn_cast_or_null<seq::ToClockOp>(def)) {
      root.value = to.getInput();
    } else if (auto inv = dyn_cast_or_null<seq::ClockInverterOp>(def)) {
      root.value = inv.getInput();
      root.inverted = !root.inverted;
    } else {
      return root;
    }
  }
}

FailureOr<Value> tosmt::findDesignClock(Block &body, CircuitForm form,
                                        CircuitError &error) {
  Value clock;
  auto add = [&](Value candidate, Location loc) -> LogicalResult {
    if (!clock) {
      clock = candidate;
      return success();
    }
    error = {loc, "a design has one clock; this is a second '!seq.clock' "
                  "symbolic value"};
    return failure();
  };
  if (form == CircuitForm::Module) {
    unsigned numClocks = llvm::count_if(
        body.getArgumentTypes(), [](Type t) { return isa<seq::ClockType>(t); });
    if (numClocks > 1) {
      error = {body.getParentOp()->getLoc(),
               "a design has one clock, this module has " +
                   std::to_string(numClocks) + " clock arguments"};
      return failure();
    }
    for (BlockArgument arg : body.getArguments())
      if (isa<seq::ClockType>(arg.getType()))
        clock = arg;
  }
  for (Operation &op : body)
    if (auto symbolic = dyn_cast<verif::SymbolicValueOp>(op);
        symbolic && isa<seq::ClockType>(symbolic.getType()) &&
        failed(add(symbolic, symbolic.getLoc())))
      return failure();
  return clock;
}

namespace {
enum class RegisterClock { Design, Constant, Signal };

struct ClockedRegister {
  seq::CompRegOp op;
  RegisterClock clock;
  /// The `i1` whose edges clock a Signal register.
  Value signal;
  bool rising = true;
};

struct Analysis {
  Block &body;
  Value designClock;
  CircuitError &error;
  SmallVector<ClockedRegister> registers;
  llvm::DenseMap<Operation *, unsigned> signalRegister;

  Analysis(Block &body, Value designClock, CircuitError &error)
      : body(body), designClock(designClock), error(error) {}

  LogicalResult fail(Location loc, const Twine &message) {
    error = {loc, message.str()};
    return failure();
  }

  LogicalResult classify(seq::CompRegOp reg) {
    ClockRoot root = findClockRoot(reg.getClk());
    ClockedRegister entry{reg, RegisterClock::Design, {}, true};
    if (designClock && root.value == designClock) {
      if (root.inverted)
        return fail(reg.getLoc(), "the register is clocked on the inverted "
                                  "design clock, which the checker does not "
                                  "support");
    } else if (root.value.getDefiningOp<seq::ConstClockOp>()) {
      entry.clock = RegisterClock::Constant;
    } else if (root.value.getType().isInteger(1)) {
      entry.clock = RegisterClock::Signal;
      entry.signal = root.value;
      entry.rising = !root.inverted;
      signalRegister[reg] = registers.size();
    } else {
      return fail(reg.getLoc(), "the register's clock is not supported by the "
                                "checker");
    }
    registers.push_back(entry);
    return success();
  }

  // Walks the logic that computes `signal` within a cycle. A register on a
  // signal clock is a function of its signal in the same cycle, so the walk
  // goes on through its signal. Reaching the design clock through anything
  // but the clock conversions is a gated clock; reaching `self` means the
  // register's clock depends on its own value.
  LogicalResult checkSignal(Value signal, Operation *self) {
    SmallVector<Value> work{signal};
    llvm::DenseSet<Value> seen;
    while (!work.empty()) {
      Value value = work.pop_back_val();
      if (!seen.insert(value).second)
        continue;
      Operation *def = value.getDefiningOp();
      if (!def)
        continue;
      if (auto from = dyn_cast<seq::FromClockOp>(def)) {
        ClockRoot root = findClockRoot(from.getInput());
        if (designClock && root.value == designClock)
          return fail(from.getLoc(),
                      "a clock computed from the design clock (a gated clock) "
                      "is not supported by the checker");
        work.push_back(root.value);
        continue;
      }
      if (auto reg = dyn_cast<seq::CompRegOp>(def)) {
        if (def == self)
          return fail(self->getLoc(), "the register's clock depends on its "
                                      "own value within a cycle");
        auto it = signalRegister.find(def);
        if (it != signalRegister.end())
          work.push_back(registers[it->second].signal);
        continue;
      }
      if (isa<verif::SymbolicValueOp>(def))
        continue;
      for (Value operand : def->getOperands())
        work.push_back(operand);
    }
    return success();
  }

  LogicalResult run() {
    for (Operation &op : body)
      if (auto reg = dyn_cast<seq::CompRegOp>(op))
        if (failed(classify(reg)))
          return failure();
    for (ClockedRegister &reg : registers)
      if (reg.clock == RegisterClock::Signal &&
          failed(checkSignal(reg.signal, reg.op)))
        return failure();
    for (Operation &op : body) {
      Value clock;
      if (auto s = dyn_cast<verif::ClockedAssertOp>(op))
        clock = s.getClock();
      else if (auto s = dyn_cast<verif::ClockedAssumeOp>(op))
        clock = s.getClock();
      else if (auto s = dyn_cast<verif::ClockedCoverOp>(op))
        clock = s.getClock();
      if (!clock)
        continue;
      ClockRoot root = findClockRoot(clock);
      if ((!designClock || root.value != designClock) &&
          failed(checkSignal(root.value, nullptr)))
        return failure();
    }
    return success();
  }
};
} // namespace

FailureOr<bool> tosmt::lowerClockSources(Block &body, CircuitForm form,
                                         CircuitError &error, bool rewrite) {
  FailureOr<Value> designClock = findDesignClock(body, form, error);
  if (failed(designClock))
    return failure();
  Analysis analysis(body, *designClock, error);
  if (failed(analysis.run()))
    return failure();
  bool needed = llvm::any_of(analysis.registers, [&](ClockedRegister &reg) {
    return reg.clock != RegisterClock::Design;
  });
  if (!needed || !rewrite)
    return needed;

  MLIRContext *context = body.getParentOp()->getContext();
  OpBuilder builder(context);
  if (!body.empty() && body.back().hasTrait<OpTrait::IsTerminator>())
    builder.setInsertionPoint(&body.back());
  else
    builder.setInsertionPointToEnd(&body);
  Location loc = body.getParentOp()->getLoc();
  auto hidden = [&](Operation *op) {
    op->setAttr(kHiddenAttrName, UnitAttr::get(context));
    return op;
  };
  Value clock = *designClock;
  if (!clock)
    clock =
        hidden(verif::SymbolicValueOp::create(
                   builder, loc, seq::ClockType::get(context), StringAttr()))
            ->getResult(0);
  Type i1 = builder.getI1Type();
  Value trueValue =
      hw::ConstantOp::create(builder, loc, builder.getIntegerAttr(i1, 1));
  Value falseValue =
      hw::ConstantOp::create(builder, loc, builder.getIntegerAttr(i1, 0));
  // Hidden values are named after what they keep, for the smt form.
  auto named = [&](Location at, const Twine &name) -> Location {
    return NameLoc::get(StringAttr::get(context, name), at);
  };
  auto nameOf = [&](Operation *op) {
    if (auto nameLoc = dyn_cast<NameLoc>(op->getLoc()))
      return nameLoc.getName().str();
    return std::string("reg");
  };
  auto shadow = [&](Value value, Location at, IntegerAttr initial = {}) {
    return hidden(seq::CompRegOp::create(builder, at, value.getType(), value,
                                         clock, initial))
        ->getResult(0);
  };
  Value first = shadow(falseValue, named(loc, "first_cycle"),
                       builder.getIntegerAttr(i1, 1));
  llvm::DenseMap<Value, Value> previousLevel;

  for (ClockedRegister &entry : analysis.registers) {
    seq::CompRegOp reg = entry.op;
    Location at = reg.getLoc();
    std::string name = nameOf(reg);
    if (entry.clock == RegisterClock::Constant) {
      reg.getInputMutable().assign(reg.getResult());
    } else if (entry.clock == RegisterClock::Signal) {
      Value &previous = previousLevel[entry.signal];
      if (!previous)
        previous = shadow(entry.signal, named(at, name + ".clock_before"));
      Value edge =
          entry.rising
              ? arith::AndIOp::create(
                    builder, at,
                    arith::XOrIOp::create(builder, at, previous, trueValue),
                    entry.signal)
              : arith::AndIOp::create(builder, at, previous,
                                      arith::XOrIOp::create(builder, at,
                                                            entry.signal,
                                                            trueValue));
      Value data = shadow(reg.getInput(), named(at, name + ".data_before"));
      Value kept = shadow(reg.getResult(), named(at, name + ".before"));
      Value expected = arith::SelectOp::create(builder, at, edge, data, kept);
      Value equal = arith::CmpIOp::create(builder, at, arith::CmpIPredicate::eq,
                                          reg.getResult(), expected);
      Value holds = arith::OrIOp::create(builder, at, first, equal);
      hidden(
          verif::AssumeOp::create(builder, at, holds, Value(), StringAttr()));
      Operation *fresh = hidden(verif::SymbolicValueOp::create(
          builder, named(at, name + ".fresh"), reg.getType(), StringAttr()));
      fresh->setAttr(kFreshAttrName, UnitAttr::get(context));
      reg.getInputMutable().assign(fresh->getResult(0));
    }
    reg.getClkMutable().assign(clock);
  }
  return true;
}
