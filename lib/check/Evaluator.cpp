//===- Evaluator.cpp - Circuits on concrete values ------------------------===//
#include "check/Evaluator.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using llvm::APInt;

// Division and remainder by zero and shifts past the width take the results
// of SMT-LIB's bit-vector theory, as the solver does.
static APInt udiv(const APInt &a, const APInt &b) {
  return b.isZero() ? APInt::getAllOnes(a.getBitWidth()) : a.udiv(b);
}
// A zero divisor gives back the dividend, so `a = udiv(a, b) * b + urem(a, b)` still holds there:
// the product is 0.
static APInt urem(const APInt &a, const APInt &b) {
  return b.isZero() ? a : a.urem(b);
}
// Divides the magnitudes and negates the quotient when the signs differ, which rounds toward zero.
// A zero divisor counts as non-negative: in 4 bits, 3 / 0 gives 1111 (-1), while -3 / 0 negates
// that to 0001. The smallest value is its own negation, so -8 / -1 divides 1000 by 0001 and wraps
// to -8.
static APInt sdiv(const APInt &a, const APInt &b) {
  bool negA = a.isNegative(), negB = b.isNegative();
  APInt q = udiv(negA ? -a : a, negB ? -b : b);
  return negA != negB ? -q : q;
}
// The remainder takes the sign of the dividend, and the divisor's sign has no effect: -7 by 2
// leaves 1, negated to -1. With a zero divisor `urem` returns the magnitude of `a`, and the
// negation restores `a` itself.
static APInt srem(const APInt &a, const APInt &b) {
  bool negA = a.isNegative();
  APInt r = urem(negA ? -a : a, b.isNegative() ? -b : b);
  return negA ? -r : r;
}
static APInt shift(const APInt &a, const APInt &amount, bool left,
                   bool arithmetic) {
  unsigned width = a.getBitWidth();
  // Compared at the amount's full width, before it is narrowed to `unsigned`, so a huge amount
  // cannot wrap to a small shift. What remains below is less than `width`.
  if (amount.uge(width)) {
    if (arithmetic && a.isNegative())
      return APInt::getAllOnes(width);
    return APInt::getZero(width);
  }
  unsigned n = amount.getZExtValue();
  if (left)
    return a.shl(n);
  return arithmetic ? a.ashr(n) : a.lshr(n);
}
static APInt bit(bool b) { return APInt(1, b ? 1 : 0); }

// Signedness lies in the predicate, not in the operands: for 4-bit 1111 and 0001, `slt` holds (-1
// < 1) but `ult` does not (15 < 1).
static bool compare(arith::CmpIPredicate predicate, const APInt &a,
                    const APInt &b) {
  switch (predicate) {
  case arith::CmpIPredicate::eq:
    return a == b;
  case arith::CmpIPredicate::ne:
    return a != b;
  case arith::CmpIPredicate::slt:
    return a.slt(b);
  case arith::CmpIPredicate::sle:
    return a.sle(b);
  case arith::CmpIPredicate::sgt:
    return a.sgt(b);
  case arith::CmpIPredicate::sge:
    return a.sge(b);
  case arith::CmpIPredicate::ult:
    return a.ult(b);
  case arith::CmpIPredicate::ule:
    return a.ule(b);
  case arith::CmpIPredicate::ugt:
    return a.ugt(b);
  case arith::CmpIPredicate::uge:
    return a.uge(b);
  }
  return false;
}

// Equality of contents, not of representation: a word listed with the same value as the other
// side's fill is no difference.
bool ArrayContents::sameAs(const ArrayContents &other,
                           unsigned indexWidth) const {
  // Counts the distinct indices listed on either side: the second loop skips those that the first
  // has already counted.
  size_t listed = 0;
  for (const auto &[index, word] : words) {
    if (other.at(index) != word)
      return false;
    ++listed;
  }
  for (const auto &[index, word] : other.words)
    if (!words.count(index)) {
      if (fill != word)
        return false;
      ++listed;
    }
  // The fills matter only if some index is listed on neither side. With `indexWidth` 2, four
  // listed indices cover the whole array and the fills may differ; with three, the last word is
  // the fill on both sides.
  return listed == (uint64_t(1) << indexWidth) || fill == other.fill;
}

// Each array value lives in a slot of `arrayValues`, with its origin at the same position of
// `arrayOrigins`: the slot of the port whose contents it descends from, or -1 for none. `note`
// gets that origin with each index the result depended on, so an access through a chain of writes
// is still recorded against the port.
void Evaluator::evaluateArray(Operation *op) {
  auto slotOf = [&](unsigned i) {
    return arraySlot.find(op->getOperand(i))->second;
  };
  auto index = [&](unsigned i) {
    return values.find(op->getOperand(i))->second.getZExtValue();
  };
  auto newSlot = [&](ArrayContents contents, int origin) {
    // The size is taken before the append, so it is the new entry's own position; both vectors
    // must grow together.
    arraySlot[op->getResult(0)] = arrayValues.size();
    arrayValues.push_back(std::move(contents));
    arrayOrigins.push_back(origin);
  };
  TypeSwitch<Operation *>(op)
      .Case([&](hw::ArrayReadOp) {
        unsigned slot = slotOf(0);
        uint64_t at = index(1);
        note(arrayOrigins[slot], at);
        values[op->getResult(0)] = arrayValues[slot].at(at);
      })
      .Case([&](hw::ArrayWriteOp) {
        unsigned slot = slotOf(0);
        uint64_t at = index(1);
        note(arrayOrigins[slot], at);
        // Writes go to a copy, because other operations may still read the array from before the
        // write.
        ArrayContents contents = arrayValues[slot];
        contents.words[at] = values.find(op->getOperand(2))->second;
        newSlot(std::move(contents), arrayOrigins[slot]);
      })
      .Case([&](hw::ArrayBroadcastOp) {
        // No listed words: every index reads as the broadcast value.
        newSlot({values.find(op->getOperand(0))->second, {}}, -1);
      })
      .Case([&](hw::ArrayEqOp eq) {
        unsigned a = slotOf(0), b = slotOf(1);
        const ArrayContents &lhs = arrayValues[a], &rhs = arrayValues[b];
        // One differing index is enough to explain an unequal result, so it alone is noted.
        auto differAt = [&](uint64_t at) {
          note(arrayOrigins[a], at);
          note(arrayOrigins[b], at);
          values[op->getResult(0)] = APInt(1, 0);
        };
        // Ordered, which the search for the first unlisted index below depends on.
        std::set<uint64_t> listed;
        for (const ArrayContents *side : {&lhs, &rhs})
          for (const auto &entry : side->words)
            listed.insert(entry.first);
        for (uint64_t at : listed)
          if (lhs.at(at) != rhs.at(at))
            return differAt(at);
        unsigned indexWidth =
            cast<hw::ArrayType>(eq.getLhs().getType()).getIndexWidth();
        uint64_t size = uint64_t(1) << indexWidth;
        if (listed.size() < size) {
          if (lhs.fill != rhs.fill) {
            // The first word that neither lists shows the difference.
            uint64_t at = 0;
            // Walking up in order, `at` moves past each listed index it meets: for {0, 1, 3} it
            // goes 0, 1, 2 and stays at 2, as 3 does not match.
            for (uint64_t i : listed)
              if (i == at)
                ++at;
            return differAt(at);
          }
          note(arrayOrigins[a], Trace::kEveryOtherWord);
          note(arrayOrigins[b], Trace::kEveryOtherWord);
        }
        // Equal: every word counted, those listed among them.
        for (uint64_t at : listed) {
          note(arrayOrigins[a], at);
          note(arrayOrigins[b], at);
        }
        values[op->getResult(0)] = APInt(1, 1);
      })
      // A select or an identity cast passes one of its arrays on whole.
      .Default([&](Operation *) {
        unsigned operand = 0;
        if (isa<arith::SelectOp>(op))
          operand =
              values.find(op->getOperand(0))->second.getBoolValue() ? 1 : 2;
        // The result shares the operand's slot, and with it the origin. No copy is needed since a
        // slot's contents are not changed once it is made.
        arraySlot[op->getResult(0)] = slotOf(operand);
      });
}

// Computes the whole circuit in one pass and keeps the results for `value`, `array`, `condition`
// and `clock` until the next call. `ports` runs parallel to `circuit.ports`, with an entry for
// array ports too, which is ignored; `arrays` holds contents for the array ports alone, in port
// order.
void Evaluator::evaluate(ArrayRef<APInt> ports,
                         ArrayRef<ArrayContents> arrays) {
  values.clear();
  arraySlot.clear();
  arrayValues.clear();
  arrayOrigins.clear();
  for (auto [port, value] : llvm::zip(circuit.ports, ports)) {
    if (!port.isArray()) {
      values[port.value] = value;
      continue;
    }
    // Ports come first into the empty vectors, so an array port's slot, its origin and its
    // position in `arrays` are the same number: with ports bit, array, bit, array the two arrays
    // get 0 and 1.
    int origin = arrayValues.size();
    arraySlot[port.value] = origin;
    // A caller that gives no contents gets zeros, one of the arrays a free
    // port may hold, rather than a read past the end.
    arrayValues.push_back(size_t(origin) < arrays.size()
                              ? arrays[origin]
                              : ArrayContents{APInt::getZero(port.width), {}});
    arrayOrigins.push_back(origin);
  }
  // The lookup is unchecked, so `circuit.order` must put each operation after those that define
  // its operands.
  auto in = [&](Operation *op, unsigned i) -> const APInt & {
    return values.find(op->getOperand(i))->second;
  };
  for (Operation *op : circuit.order) {
    if (op->getNumResults() != 1 || isa<ltl::BooleanConstantOp>(op))
      continue;
    // Reads and equalities yield plain bits but take array operands, which have no entry in
    // `values`, so the result type alone would not pick them out.
    if (circuit.hasArrays && (isa<hw::ArrayType>(op->getResult(0).getType()) ||
                              isa<hw::ArrayReadOp, hw::ArrayEqOp>(op))) {
      evaluateArray(op);
      continue;
    }
    APInt result =
        TypeSwitch<Operation *, APInt>(op)
            .Case([&](hw::ConstantOp c) { return c.getValue(); })
            .Case([&](arith::ConstantOp c) {
              return cast<IntegerAttr>(c.getValue()).getValue();
            })
            .Case([&](arith::AddIOp) { return in(op, 0) + in(op, 1); })
            .Case([&](arith::SubIOp) { return in(op, 0) - in(op, 1); })
            .Case([&](arith::MulIOp) { return in(op, 0) * in(op, 1); })
            .Case([&](arith::DivUIOp) { return udiv(in(op, 0), in(op, 1)); })
            .Case([&](arith::DivSIOp) { return sdiv(in(op, 0), in(op, 1)); })
            .Case([&](arith::RemUIOp) { return urem(in(op, 0), in(op, 1)); })
            .Case([&](arith::RemSIOp) { return srem(in(op, 0), in(op, 1)); })
            .Case([&](arith::AndIOp) { return in(op, 0) & in(op, 1); })
            .Case([&](arith::OrIOp) { return in(op, 0) | in(op, 1); })
            .Case([&](arith::XOrIOp) { return in(op, 0) ^ in(op, 1); })
            .Case([&](arith::ShLIOp) {
              return shift(in(op, 0), in(op, 1), true, false);
            })
            .Case([&](arith::ShRUIOp) {
              return shift(in(op, 0), in(op, 1), false, false);
            })
            .Case([&](arith::ShRSIOp) {
              return shift(in(op, 0), in(op, 1), false, true);
            })
            .Case([&](arith::CmpIOp c) {
              return bit(compare(c.getPredicate(), in(op, 0), in(op, 1)));
            })
            .Case([&](arith::SelectOp) {
              return in(op, 0).getBoolValue() ? in(op, 1) : in(op, 2);
            })
            .Case([&](arith::ExtUIOp e) {
              return in(op, 0).zext(e.getType().getIntOrFloatBitWidth());
            })
            .Case([&](arith::ExtSIOp e) {
              return in(op, 0).sext(e.getType().getIntOrFloatBitWidth());
            })
            .Case([&](arith::TruncIOp t) {
              return in(op, 0).trunc(t.getType().getIntOrFloatBitWidth());
            })
            .Case([&](seq::ConstClockOp c) {
              return bit(c.getValue() == seq::ClockConst::High);
            })
            .Case([&](seq::ClockInverterOp) { return ~in(op, 0); })
            // Clock conversions and identity casts pass the bit on.
            .Default([&](Operation *) { return in(op, 0); });
    values[op->getResult(0)] = std::move(result);
  }
}

// `value` must be a non-array value of the circuit last evaluated; arrays are found through
// `array` instead.
const APInt &Evaluator::value(Value value) const {
  return values.find(value)->second;
}

const ArrayContents &Evaluator::array(Value value) const {
  return arrayValues[arraySlot.find(value)->second];
}

// A disabled statement counts as not reached for a cover but as satisfied for the other kinds:
// with enable 0 and property 1, a cover gives false and an assertion true. Without an enable the
// statement is always enabled, and without a property value its constant stands in.
bool Evaluator::condition(unsigned i) const {
  const tosmt::Statement &statement = circuit.statements[i];
  bool holds = statement.property ? value(statement.property).getBoolValue()
                                  : statement.constantProperty;
  bool enabled = !statement.enable || value(statement.enable).getBoolValue();
  if (statement.kind == tosmt::StatementKind::Cover)
    return enabled && holds;
  return !enabled || holds;
}

// The level of the statement's clock in this evaluation, not an edge, which takes two evaluations
// to see. The statement must have a clock.
bool Evaluator::clock(unsigned i) const {
  return value(circuit.statements[i].clock).getBoolValue();
}
