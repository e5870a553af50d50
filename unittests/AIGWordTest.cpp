//===- AIGWordTest.cpp - Bit-vector operations on an AIG ------------------===//
//
// Every operation of the word-level builder, for every operand pair of 1 to
// 5 bits, against APInt arithmetic with the SMT-LIB results where APInt has
// none (division by zero, shifts past the width).
//
//===----------------------------------------------------------------------===//
#include "aig/AIG.h"
#include "aig/Word.h"

#include "BitVectorReference.h"

#include "llvm/ADT/APInt.h"
#include "gtest/gtest.h"

#include <functional>
#include <random>

using namespace orvane::aig;
using llvm::APInt;
using namespace orvane::testing;

namespace {

/// The value of `bits` when the inputs of `aig` are `inputs`.
APInt valueOf(const Simulator &sim, const Bits &bits) {
  // Bit i of the result is literal i, so `bits` is read least significant first. The width comes
  // from `bits.size()`, which lets comparisons below also check how many literals an operation
  // returned.
  APInt v(bits.size(), 0);
  for (unsigned i = 0; i < bits.size(); ++i)
    if (sim.valueOf(bits[i]))
      v.setBit(i);
  return v;
}

// Flattens two operands into the simulator's input list, low bit first and all of `a` before `b`.
// Tests must therefore create the inputs of `a` before those of `b`. For a 2-bit a = 1 and b = 2
// the list is true, false, false, true.
std::vector<bool> inputBits(const APInt &a, const APInt &b) {
  std::vector<bool> in;
  for (unsigned i = 0; i < a.getBitWidth(); ++i)
    in.push_back(a[i]);
  for (unsigned i = 0; i < b.getBitWidth(); ++i)
    in.push_back(b[i]);
  return in;
}

// Pairs a circuit constructor with the arithmetic it must agree with. Both sides take two
// operands; the unary cases ignore the second. The result width is up to the case: one bit for
// predicates, the sum of the operand widths for concat, the operand width for the rest.
struct BinaryCase {
  const char *name;
  // Runs once per width on symbolic inputs, whereas `reference` runs again for each concrete
  // operand pair.
  std::function<Bits(WordBuilder &, const Bits &, const Bits &)> build;
  std::function<APInt(const APInt &, const APInt &)> reference;
};

// Wraps a predicate's single literal as a one-bit vector, so that predicates fit the same table
// and comparison as the word-valued operations.
Bits bit(Lit l) { return Bits{l}; }

// The table is built on first use and then shared. Results are matched to cases by position, so
// the order must stay the same between building and checking, which the static guarantees.
const std::vector<BinaryCase> &binaryCases() {
  static const std::vector<BinaryCase> cases = {
      {"and", [](WordBuilder &w, auto &a, auto &b) { return w.bvAnd(a, b); },
       [](auto &a, auto &b) { return a & b; }},
      {"or", [](WordBuilder &w, auto &a, auto &b) { return w.bvOr(a, b); },
       [](auto &a, auto &b) { return a | b; }},
      {"xor", [](WordBuilder &w, auto &a, auto &b) { return w.bvXor(a, b); },
       [](auto &a, auto &b) { return a ^ b; }},
      {"not", [](WordBuilder &w, auto &a, auto &) { return w.bvNot(a); },
       [](auto &a, auto &) { return ~a; }},
      {"neg", [](WordBuilder &w, auto &a, auto &) { return w.neg(a); },
       [](auto &a, auto &) { return -a; }},
      {"add", [](WordBuilder &w, auto &a, auto &b) { return w.add(a, b); },
       [](auto &a, auto &b) { return a + b; }},
      {"sub", [](WordBuilder &w, auto &a, auto &b) { return w.sub(a, b); },
       [](auto &a, auto &b) { return a - b; }},
      {"mul", [](WordBuilder &w, auto &a, auto &b) { return w.mul(a, b); },
       [](auto &a, auto &b) { return a * b; }},
      {"udiv", [](WordBuilder &w, auto &a, auto &b) { return w.udiv(a, b); },
       udivRef},
      {"urem", [](WordBuilder &w, auto &a, auto &b) { return w.urem(a, b); },
       uremRef},
      {"sdiv", [](WordBuilder &w, auto &a, auto &b) { return w.sdiv(a, b); },
       sdivRef},
      {"srem", [](WordBuilder &w, auto &a, auto &b) { return w.srem(a, b); },
       sremRef},
      {"smod", [](WordBuilder &w, auto &a, auto &b) { return w.smod(a, b); },
       smodRef},
      {"shl", [](WordBuilder &w, auto &a, auto &b) { return w.shl(a, b); },
       [](auto &a, auto &b) { return shiftRef(a, b, 0); }},
      {"lshr", [](WordBuilder &w, auto &a, auto &b) { return w.lshr(a, b); },
       [](auto &a, auto &b) { return shiftRef(a, b, 1); }},
      {"ashr", [](WordBuilder &w, auto &a, auto &b) { return w.ashr(a, b); },
       [](auto &a, auto &b) { return shiftRef(a, b, 2); }},
      {"eq", [](WordBuilder &w, auto &a, auto &b) { return bit(w.eq(a, b)); },
       [](auto &a, auto &b) { return boolean(a == b); }},
      {"distinct",
       [](WordBuilder &w, auto &a, auto &b) { return bit(w.distinct(a, b)); },
       [](auto &a, auto &b) { return boolean(a != b); }},
      {"ult", [](WordBuilder &w, auto &a, auto &b) { return bit(w.ult(a, b)); },
       [](auto &a, auto &b) { return boolean(a.ult(b)); }},
      {"ule", [](WordBuilder &w, auto &a, auto &b) { return bit(w.ule(a, b)); },
       [](auto &a, auto &b) { return boolean(a.ule(b)); }},
      {"ugt", [](WordBuilder &w, auto &a, auto &b) { return bit(w.ugt(a, b)); },
       [](auto &a, auto &b) { return boolean(a.ugt(b)); }},
      {"uge", [](WordBuilder &w, auto &a, auto &b) { return bit(w.uge(a, b)); },
       [](auto &a, auto &b) { return boolean(a.uge(b)); }},
      {"slt", [](WordBuilder &w, auto &a, auto &b) { return bit(w.slt(a, b)); },
       [](auto &a, auto &b) { return boolean(a.slt(b)); }},
      {"sle", [](WordBuilder &w, auto &a, auto &b) { return bit(w.sle(a, b)); },
       [](auto &a, auto &b) { return boolean(a.sle(b)); }},
      {"sgt", [](WordBuilder &w, auto &a, auto &b) { return bit(w.sgt(a, b)); },
       [](auto &a, auto &b) { return boolean(a.sgt(b)); }},
      {"sge", [](WordBuilder &w, auto &a, auto &b) { return bit(w.sge(a, b)); },
       [](auto &a, auto &b) { return boolean(a.sge(b)); }},
      {"ite",
       [](WordBuilder &w, auto &a, auto &b) {
         // The condition is computed from the operands because a case has just two inputs. The
         // result is the unsigned minimum: both (2, 5) and (5, 2) give 2, the first through the
         // then side and the second through the else side.
         return w.ite(w.ult(a, b), a, b);
       },
       [](auto &a, auto &b) { return a.ult(b) ? a : b; }},
      {"concat",
       [](WordBuilder &w, auto &a, auto &b) { return w.concat(a, b); },
       [](auto &a, auto &b) { return a.concat(b); }},
  };
  return cases;
}

// Builds each operation once per width on shared symbolic inputs, then simulates that one graph
// for each operand pair. At width 5 this is 32 * 32 = 1024 evaluations of the same graph.
TEST(AIGWordTest, BinaryOperationsMatchAPIntOnAllOperands) {
  for (unsigned width = 1; width <= 5; ++width) {
    AIG aig;
    WordBuilder w(aig);
    Bits a = w.inputs(width), b = w.inputs(width);
    std::vector<Bits> results;
    // All cases go into one graph, so an operation may reuse nodes made for an earlier one. A
    // wrongly shared node would then show up as a wrong value.
    for (const BinaryCase &c : binaryCases())
      results.push_back(c.build(w, a, b));
    // Created after the last operation, so the graph it is given already holds each literal read
    // below.
    Simulator sim(aig);
    for (uint64_t x = 0; x < (1u << width); ++x)
      for (uint64_t y = 0; y < (1u << width); ++y) {
        APInt ax(width, x), ay(width, y);
        sim.evaluate(inputBits(ax, ay), {});
        for (size_t i = 0; i < results.size(); ++i) {
          APInt expected = binaryCases()[i].reference(ax, ay);
          APInt got = valueOf(sim, results[i]);
          // APInt equality is defined for equal widths, so an operation must return the
          // reference's number of bits as well as its value. The assertion ends the test at the
          // first mismatch, since one broken operation would otherwise print a message for many
          // operand pairs.
          ASSERT_EQ(got, expected)
              << binaryCases()[i].name << " width " << width << " on " << x
              << ", " << y << ": got " << got.getZExtValue() << ", expected "
              << expected.getZExtValue();
        }
      }
  }
}

TEST(AIGWordTest, ShiftAmountsWiderThanTheOperand) {
  // A 3-bit value shifted by a 5-bit amount: every amount from 0 to 31.
  AIG aig;
  WordBuilder w(aig);
  // The operands differ in width here, and `inputBits` copes because it walks each by its own
  // width: three values for `a`, then five for `by`.
  Bits a = w.inputs(3), by = w.inputs(5);
  Bits shl = w.shl(a, by), lshr = w.lshr(a, by), ashr = w.ashr(a, by);
  Simulator sim(aig);
  for (uint64_t x = 0; x < 8; ++x)
    for (uint64_t s = 0; s < 32; ++s) {
      APInt ax(3, x), as(5, s);
      sim.evaluate(inputBits(ax, as), {});
      // The reference gets a 3-bit amount, so larger shifts are clamped to 3, which already moves
      // out each original bit. Plain truncation would be wrong: an amount of 9 would become 1 and
      // shift by one place.
      APInt amount(3, s >= 3 ? 3 : s);
      // The last argument of `shiftRef` picks the kind of shift: 0 is left, 1 is logical right, 2
      // is arithmetic right.
      EXPECT_EQ(valueOf(sim, shl), shiftRef(ax, amount, 0)) << x << " " << s;
      EXPECT_EQ(valueOf(sim, lshr), shiftRef(ax, amount, 1)) << x << " " << s;
      EXPECT_EQ(valueOf(sim, ashr), shiftRef(ax, amount, 2)) << x << " " << s;
    }
}

TEST(AIGWordTest, ExtractAndRepeat) {
  for (unsigned width = 1; width <= 5; ++width) {
    AIG aig;
    WordBuilder w(aig);
    Bits a = w.inputs(width);
    struct Slice {
      unsigned low, size;
      Bits bits;
    };
    // Holds each non-empty slice that fits in the operand. Width 5 gives 5 + 4 + 3 + 2 + 1 = 15 of
    // them, including the full width and the single bits at both ends.
    std::vector<Slice> slices;
    for (unsigned low = 0; low < width; ++low)
      for (unsigned size = 1; low + size <= width; ++size)
        slices.push_back({low, size, w.extract(a, low, size)});
    std::vector<Bits> repeats;
    for (unsigned count = 1; count <= 3; ++count)
      repeats.push_back(w.repeat(a, count));
    Simulator sim(aig);
    for (uint64_t x = 0; x < (1u << width); ++x) {
      APInt ax(width, x);
      // `inputBits` wants two operands, so a one-bit zero stands in for the second and adds one
      // false value after the bits of `a`.
      sim.evaluate(inputBits(ax, APInt(1, 0)), {});
      // The argument orders differ: `extract` takes the low bit and then the size, while APInt's
      // `extractBits` takes the size first.
      for (const Slice &s : slices)
        EXPECT_EQ(valueOf(sim, s.bits), ax.extractBits(s.size, s.low));
      // Grows by one copy of the operand per count, after the comparison. For the 2-bit value 10
      // the expected values are 10, 1010 and 101010.
      APInt expected = ax;
      for (unsigned count = 1; count <= 3; ++count) {
        EXPECT_EQ(valueOf(sim, repeats[count - 1]), expected);
        expected = expected.concat(ax);
      }
    }
  }
}

TEST(AIGWordTest, ConstantsFoldAndNodesAreShared) {
  AIG aig;
  WordBuilder w(aig);
  Lit x = aig.addInput(), y = aig.addInput();
  EXPECT_EQ(aig.mkAnd(x, Lit::falseLit()), Lit::falseLit());
  EXPECT_EQ(aig.mkAnd(x, Lit::trueLit()), x);
  EXPECT_EQ(aig.mkAnd(x, x), x);
  EXPECT_EQ(aig.mkAnd(x, !x), Lit::falseLit());
  // The four conjunctions above must simplify to an existing literal; returning the right literal
  // after adding a node would still fail here.
  EXPECT_EQ(aig.numAnds(), 0u);
  Lit xy = aig.mkAnd(x, y);
  // Swapping the operands must find the existing node, so the lookup cannot depend on argument
  // order. The count below confirms that no second node was made.
  EXPECT_EQ(aig.mkAnd(y, x), xy);
  EXPECT_EQ(aig.numAnds(), 1u);
  // Arithmetic on constants builds no node.
  Bits sum = w.mul(w.constant(4, 3), w.constant(4, 5));
  EXPECT_EQ(aig.numAnds(), 1u);
  // This compares literals, not simulated values, so the product must consist of constant
  // literals. 3 * 5 = 15 still fits in four bits.
  EXPECT_EQ(sum, w.constant(4, 15));
  // Division by zero yields all ones, which is 15 in four bits, and constant operands must fold to
  // it as well.
  EXPECT_EQ(w.udiv(w.constant(4, 7), w.constant(4, 0)), w.constant(4, 15));
}

// The simplifying constructors keep every function: random networks over
// four inputs, built from the literals made so far (negated or not,
// constants among them) so that the one- and two-level rules meet the
// shapes they look for, each literal against the truth table of what was
// asked for.
TEST(AIGWordTest, SimplifyingConstructorsKeepTheirTruthTables) {
  // A fixed seed makes the networks the same on each run, so a reported round can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    AIG aig;
    // Truth tables over 4 inputs, bit k for the inputs' values k.
    std::vector<std::pair<Lit, uint16_t>> made = {{Lit::falseLit(), 0},
                                                  {Lit::trueLit(), 0xffff}};
    // Bit k of an input's table is bit i of k. The four tables come out as 0xaaaa, 0xcccc, 0xf0f0
    // and 0xff00 in the order the inputs are added.
    for (unsigned i = 0; i < 4; ++i) {
      uint16_t table = 0;
      for (unsigned k = 0; k < 16; ++k)
        table |= uint16_t((k >> i & 1) << k);
      made.push_back({aig.addInput(), table});
    }
    auto pick = [&] {
      auto [lit, table] = made[rng() % made.size()];
      // Literal and table are negated together, which keeps the pair consistent. The cast is
      // needed because `~` works on int and would leave bits set above the sixteenth.
      return rng() % 2 ? std::pair(!lit, uint16_t(~table))
                       : std::pair(lit, table);
    };
    // Each result joins `made`, so later steps can pick it as an operand and the networks grow
    // deeper than one level.
    for (int n = 0; n < 40; ++n) {
      auto [a, ta] = pick();
      auto [b, tb] = pick();
      auto [c, tc] = pick();
      switch (rng() % 3) {
      case 0:
        made.push_back({aig.mkAnd(a, b), uint16_t(ta & tb)});
        break;
      case 1:
        made.push_back({aig.mkXor(a, b), uint16_t(ta ^ tb)});
        break;
      default:
        // `c` selects `a` when true and `b` when false, and the table applies the same choice to
        // the sixteen positions at once.
        made.push_back({aig.mkIte(c, a, b), uint16_t((tc & ta) | (~tc & tb))});
      }
    }
    Simulator sim(aig);
    for (unsigned k = 0; k < 16; ++k) {
      // Bit 0 of k drives the first input added, as in the tables above; otherwise position k of a
      // table would describe another assignment.
      sim.evaluate({bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8)}, {});
      for (auto [lit, table] : made)
        ASSERT_EQ(sim.valueOf(lit), bool(table >> k & 1))
            << "round " << round << ", inputs " << k;
    }
  }
}

// What the rules are for: a mux with a constant or its own condition on
// one side is one node, and an operand already implied adds none.
TEST(AIGWordTest, TwoLevelRulesSaveNodes) {
  AIG aig;
  Lit c = aig.addInput(), x = aig.addInput(), y = aig.addInput();
  Lit cx = aig.mkAnd(c, x);
  unsigned base = aig.numAnds();
  // Absorption: (c & x) & c is c & x, so the existing node comes back. The next two lines cover
  // the contradiction (c & x) & !c and the case where !c already implies !(c & x).
  EXPECT_EQ(aig.mkAnd(cx, c), cx);
  EXPECT_EQ(aig.mkAnd(cx, !c), Lit::falseLit());
  EXPECT_EQ(aig.mkAnd(!cx, !c), !c);
  EXPECT_EQ(aig.mkAnd(!aig.mkAnd(c, y), !aig.mkAnd(c, !y)), !c);
  // The two added nodes are c & y and c & !y from the line above. Their combination covers both
  // values of y, so it reduces to !c without a node of its own.
  EXPECT_EQ(aig.numAnds(), base + 2);
  for (Lit t : {Lit::trueLit(), Lit::falseLit(), c, !c}) {
    unsigned before = aig.numAnds();
    aig.mkIte(c, t, y);
    aig.mkIte(c, y, t);
    // Allows one node for each of the two muxes. For example, a mux with true on the then side is
    // c | y, a single AND with negated literals. Fewer is accepted because a mux may fold or share
    // a node.
    EXPECT_LE(aig.numAnds(), before + 2);
  }
}

// A bounded builder refuses a quadratic operation before building it,
// stops within one at the limits, and builds as before within them.
TEST(AIGWordTest, BoundsHaltQuadraticOperations) {
  using Op = Bits (WordBuilder::*)(const Bits &, const Bits &);
  for (Op op : {&WordBuilder::mul, &WordBuilder::udiv, &WordBuilder::srem,
                &WordBuilder::shl}) {
    // Past the size bound: nothing of a quadratic operation is built.
    if (op != &WordBuilder::shl) {
      AIG aig;
      WordBuilder w(aig);
      // Without limits only the size bound of 1000 can halt the builder. A 64 by 64 product has
      // 4096 partial product bits, far beyond it.
      w.bound(nullptr, 1000);
      Bits a = w.inputs(64), b = w.inputs(64);
      (w.*op)(a, b);
      EXPECT_NE(w.halted(), "");
      EXPECT_LT(aig.numAnds(), 64u * 64u);
    }
    // A stop between rows: the builder halts at once.
    {
      // The flag is set before building starts, so the outcome does not depend on timing between
      // threads.
      std::atomic<bool> stop{true};
      Limits limits;
      limits.stop = &stop;
      AIG aig;
      WordBuilder w(aig);
      // The size bound is set to `kMaxVars` so that the stop flag is what halts the builder, and
      // the reason checked below tells the two apart.
      w.bound(&limits, kMaxVars);
      Bits a = w.inputs(256), b = w.inputs(256);
      (w.*op)(a, b);
      EXPECT_EQ(w.halted(), "stopped");
      EXPECT_LT(aig.numAnds(), 256u * 256u);
    }
  }
  // Within the bound a multiplier by a constant is two rows, not 64.
  AIG aig;
  WordBuilder w(aig);
  // Comes to 1480 nodes. The constant 5 is binary 101 and so needs two rows; a row for each of the
  // 64 bits would not fit.
  w.bound(nullptr, 64 * 2 * 10 + 200);
  Bits x = w.inputs(64);
  Bits product = w.mul(x, w.constant(64, 5));
  EXPECT_EQ(w.halted(), "");
  Simulator sim(aig);
  std::vector<bool> inputs(64);
  // Sets bits 0, 3 and so on up to 63. With the top bit set the product overflows, so this also
  // checks that multiplication wraps at 64 bits as APInt does.
  for (unsigned i = 0; i < 64; i += 3)
    inputs[i] = true;
  sim.evaluate(inputs, {});
  EXPECT_EQ(valueOf(sim, product), valueOf(sim, x) * 5);
}

} // namespace
