//===- AIGBitBlastTest.cpp - smt step functions to AIGs -------------------===//
//
// Each smt operation that a step function can hold, bit-blasted and
// simulated on every value of its operands (3-bit vectors and booleans)
// against the SMT-LIB result: this catches operations mapped to the wrong
// builder, and attributes (predicates, extract bounds, repeat counts,
// operand order) read wrongly. The array operations likewise, on arrays of
// four 3-bit words (index and element widths differ, so that a word taken
// for a bit shows), on sampled contents.
//
//===----------------------------------------------------------------------===//
#include "aig/BitBlast.h"

#include "BitVectorReference.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Dialect/SMT/IR/SMTDialect.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "gtest/gtest.h"

#include <functional>
#include <random>

using namespace mlir;
using namespace orvane::aig;
using namespace orvane::testing;

namespace {

// One row of the operation table. The test wraps `body` into a function with `parse`, bit-blasts
// it, and compares the simulated %r with what `reference` computes from the same operand values.
// The body may define helper values such as %c, but %r must have the type named in `type`, since
// that string is pasted into both the signature and the return.
struct Case {
  /// The body, defining %r from %a, %b (!smt.bv<3>) and %p, %q (!smt.bool).
  const char *body;
  /// The type of %r.
  const char *type;
  // A boolean result comes back as an APInt too, through `boolean`. Its width has to equal that of
  // %r, because the test compares the two with APInt's ==, which requires operands of equal width.
  std::function<APInt(const APInt &, const APInt &, bool, bool)> reference;
};

using A = const APInt &;

// The table is a function-local static, so it is built on the first call and the returned
// reference stays valid afterwards. A new operation needs a row here and nothing else, as long as
// its operands are among %a, %b, %p and %q.
const std::vector<Case> &cases() {
  static const std::vector<Case> all = {
      {"%r = smt.bv.constant #smt.bv<5> : !smt.bv<3>", "!smt.bv<3>",
       [](A, A, bool, bool) { return APInt(3, 5); }},
      {"%r = smt.bv.not %a : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A, bool, bool) { return ~a; }},
      {"%r = smt.bv.neg %a : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A, bool, bool) { return -a; }},
      {"%r = smt.bv.and %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return a & b; }},
      {"%r = smt.bv.or %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return a | b; }},
      {"%r = smt.bv.xor %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return a ^ b; }},
      {"%r = smt.bv.add %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return a + b; }},
      {"%r = smt.bv.mul %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return a * b; }},
      {"%r = smt.bv.udiv %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return udivRef(a, b); }},
      {"%r = smt.bv.sdiv %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return sdivRef(a, b); }},
      {"%r = smt.bv.urem %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return uremRef(a, b); }},
      {"%r = smt.bv.srem %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return sremRef(a, b); }},
      {"%r = smt.bv.smod %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return smodRef(a, b); }},
      {"%r = smt.bv.shl %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return shiftRef(a, b, 0); }},
      {"%r = smt.bv.lshr %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return shiftRef(a, b, 1); }},
      {"%r = smt.bv.ashr %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool, bool) { return shiftRef(a, b, 2); }},
      {"%r = smt.bv.cmp slt %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.slt(b)); }},
      {"%r = smt.bv.cmp sle %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.sle(b)); }},
      {"%r = smt.bv.cmp sgt %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.sgt(b)); }},
      {"%r = smt.bv.cmp sge %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.sge(b)); }},
      {"%r = smt.bv.cmp ult %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.ult(b)); }},
      {"%r = smt.bv.cmp ule %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.ule(b)); }},
      {"%r = smt.bv.cmp ugt %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.ugt(b)); }},
      {"%r = smt.bv.cmp uge %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a.uge(b)); }},
      {"%r = smt.bv.concat %a, %b : !smt.bv<3>, !smt.bv<3>", "!smt.bv<6>",
       [](A a, A b, bool, bool) { return a.concat(b); }},
      {"%r = smt.bv.extract %a from 1 : (!smt.bv<3>) -> !smt.bv<2>",
       "!smt.bv<2>", [](A a, A, bool, bool) { return a.extractBits(2, 1); }},
      {"%r = smt.bv.repeat 2 times %a : !smt.bv<3>", "!smt.bv<6>",
       [](A a, A, bool, bool) { return a.concat(a); }},
      {"%r = smt.eq %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a == b); }},
      {"%r = smt.eq %p, %q : !smt.bool", "!smt.bool",
       [](A, A, bool p, bool q) { return boolean(p == q); }},
      {"%c = smt.bv.constant #smt.bv<2> : !smt.bv<3>\n"
       "%r = smt.eq %a, %b, %c : !smt.bv<3>",
       "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a == b && b == 2); }},
      {"%r = smt.distinct %a, %b : !smt.bv<3>", "!smt.bool",
       [](A a, A b, bool, bool) { return boolean(a != b); }},
      {"%c = smt.bv.constant #smt.bv<2> : !smt.bv<3>\n"
       "%r = smt.distinct %a, %b, %c : !smt.bv<3>",
       "!smt.bool",
       [](A a, A b, bool, bool) {
         // Distinct over three operands is pairwise, not just between neighbours. With a=2, b=1
         // and the constant 2, each neighbouring pair differs, yet the result is false because the
         // first and the last are equal.
         return boolean(a != b && a != 2 && b != 2);
       }},
      {"%r = smt.ite %p, %a, %b : !smt.bv<3>", "!smt.bv<3>",
       [](A a, A b, bool p, bool) { return p ? a : b; }},
      {"%r = smt.constant true", "!smt.bool",
       [](A, A, bool, bool) { return boolean(true); }},
      {"%r = smt.not %p", "!smt.bool",
       [](A, A, bool p, bool) { return boolean(!p); }},
      {"%r = smt.and %p, %q", "!smt.bool",
       [](A, A, bool p, bool q) { return boolean(p && q); }},
      {"%r = smt.or %p, %q", "!smt.bool",
       [](A, A, bool p, bool q) { return boolean(p || q); }},
      {"%r = smt.xor %p, %q, %q", "!smt.bool",
       [](A, A, bool p, bool) { return boolean(p); }},
      {"%r = smt.implies %p, %q", "!smt.bool",
       [](A, A, bool p, bool q) { return boolean(!p || q); }},
  };
  return all;
}

// GoogleTest builds a new fixture object for each test, so each gets its own context and no parsed
// types or operations carry over from one to the next.
class AIGBitBlastTest : public ::testing::Test {
protected:
  // Both dialects have to be loaded before the first parse, or the parser rejects their operations
  // and types.
  AIGBitBlastTest() {
    context.loadDialect<func::FuncDialect, smt::SMTDialect>();
  }

  // Wraps `body` in a function @step and parses it. The result is null when the text does not
  // parse or verify, so callers assert on it before use. The order of the four parameters here
  // fixes the order of the bit vectors that the tests pass to `bitBlast`.
  OwningOpRef<ModuleOp> parse(const std::string &body, const char *type) {
    std::string text = "func.func @step(%a: !smt.bv<3>, %b: !smt.bv<3>, "
                       "%p: !smt.bool, %q: !smt.bool) -> " +
                       std::string(type) + " {\n" + body +
                       "\nreturn %r : " + type + "\n}\n";
    return parseSourceString<ModuleOp>(text, &context);
  }

  // Modules point into this context, so it must outlive them. It does, since the tests hold their
  // modules as locals.
  MLIRContext context;
};

TEST_F(AIGBitBlastTest, EveryOperationOnEveryOperandValue) {
  // A failed ASSERT leaves the whole test, not just this iteration, so the first wrong row hides
  // the later ones. The trace prints the body of the row that failed.
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.body);
    OwningOpRef<ModuleOp> module = parse(c.body, c.type);
    ASSERT_TRUE(module);
    auto func = cast<func::FuncOp>(module->getBody()->front());
    // A new graph per row starts the input numbering from zero again, which the stimulus below
    // relies on.
    AIG aig;
    WordBuilder w(aig);
    // Braced initializers are evaluated left to right, so the inputs are created in the order of
    // the bits of `v` below: 0 to 2 for %a, 3 to 5 for %b, 6 for %p and 7 for %q. Reordering these
    // calls would feed values to the wrong operands.
    std::vector<Bits> args = {w.inputs(3), w.inputs(3), w.inputs(1),
                              w.inputs(1)};
    std::vector<Bits> results;
    Operation *unsupported = nullptr;
    ASSERT_TRUE(succeeded(bitBlast(func, w, args, results, &unsupported)));
    ASSERT_EQ(results.size(), 1u);
    // Checked before simulating, because `got` takes its width from the result: a wrong width
    // would otherwise reach the comparison of APInts of different sizes.
    ASSERT_EQ(results[0].size(), bitWidth(func.getResultTypes()[0]));
    Simulator sim(aig);
    // The eight input bits give 256 combinations, and `v` packs one of them. For example v=83 is
    // 01 010 011 in binary, which gives q=0, p=1, b=2 and a=3.
    for (unsigned v = 0; v < 256; ++v) {
      std::vector<bool> inputs;
      // Bits are pushed lowest first, the same order in which `got` is put together from the
      // result.
      for (unsigned i = 0; i < 8; ++i)
        inputs.push_back(v >> i & 1);
      sim.evaluate(inputs, {});
      APInt a(3, v & 7), b(3, v >> 3 & 7);
      bool p = v >> 6 & 1, q = v >> 7 & 1;
      APInt got(results[0].size(), 0);
      for (unsigned i = 0; i < results[0].size(); ++i)
        if (sim.valueOf(results[0][i]))
          got.setBit(i);
      APInt expected = c.reference(a, b, p, q);
      ASSERT_EQ(got, expected) << "a=" << (v & 7) << " b=" << (v >> 3 & 7)
                               << " p=" << p << " q=" << q;
    }
  }
}

// The two refusals differ in what they blame: an unknown operation is reported itself, while
// arguments that do not fit the signature are reported as the function.
TEST_F(AIGBitBlastTest, RefusesWhatItDoesNotKnow) {
  // An operation outside the set, and arguments of the wrong widths.
  OwningOpRef<ModuleOp> module =
      parse("%r = smt.declare_fun : !smt.bool", "!smt.bool");
  ASSERT_TRUE(module);
  auto func = cast<func::FuncOp>(module->getBody()->front());
  AIG aig;
  WordBuilder w(aig);
  std::vector<Bits> args = {w.inputs(3), w.inputs(3), w.inputs(1), w.inputs(1)};
  std::vector<Bits> results;
  Operation *unsupported = nullptr;
  EXPECT_TRUE(failed(bitBlast(func, w, args, results, &unsupported)));
  // An ASSERT, since the next line dereferences the pointer.
  ASSERT_TRUE(unsupported);
  EXPECT_EQ(unsupported->getName().getStringRef(), "smt.declare_fun");

  // Two bits for the 3-bit %a. The body still holds the unknown operation, so getting the function
  // back shows that the argument widths are checked before the operations are visited.
  args[0] = w.inputs(2);
  unsupported = nullptr;
  EXPECT_TRUE(failed(bitBlast(func, w, args, results, &unsupported)));
  EXPECT_EQ(unsupported, func.getOperation());
}

TEST_F(AIGBitBlastTest, HaltsPastItsBounds) {
  // A builder that cannot take the multiplier stops with a reason, and no
  // operation is blamed for it.
  OwningOpRef<ModuleOp> module =
      parse("%r = smt.bv.mul %a, %b : !smt.bv<3>", "!smt.bv<3>");
  ASSERT_TRUE(module);
  auto func = cast<func::FuncOp>(module->getBody()->front());
  AIG aig;
  WordBuilder w(aig);
  std::vector<Bits> args = {w.inputs(3), w.inputs(3), w.inputs(1), w.inputs(1)};
  // The limit is set after the inputs exist and counts from the current number of variables, so it
  // leaves room for four more. A shift-and-add product of the low three bits already has six
  // partial products a[i] & b[j] with i + j < 3.
  w.bound(nullptr, aig.numVars() + 4);
  std::vector<Bits> results;
  Operation *unsupported = nullptr;
  EXPECT_TRUE(failed(bitBlast(func, w, args, results, &unsupported)));
  // A null operation together with a failure tells a caller that the builder ran out of room, not
  // that the input is unsupported. The reason is then in `halted`.
  EXPECT_EQ(unsupported, nullptr);
  EXPECT_NE(w.halted(), "");
}

// Arrays: %m, %n are !smt.array<[!smt.bv<2> -> !smt.bv<3>]>, %i an index,
// %v an element, %p a boolean. An array is its four words, word j in bits
// [3j, 3j+3) of the flat value that both the graph and the reference give.
struct ArrayCase {
  // `!A` in these strings is shorthand for `kArray`. It is replaced in the test before parsing.
  const char *body;
  const char *type;
  // Arrays are passed, and returned, as flat 12-bit values, so a whole array is compared with one
  // ==. The index is a plain number below 4, because the references use it to find a word.
  std::function<APInt(A m, A n, unsigned i, A v, bool p)> reference;
};

// A 2-bit index gives four words of 3 bits, 12 bits in all. The constants 12, 3 and 0xfff in this
// part of the tests follow from this type and must change with it.
constexpr const char *kArray = "!smt.array<[!smt.bv<2> -> !smt.bv<3>]>";

// Expects j below 4. For example, word 2 is bits 6 to 8, so the array value 320 (bits 6 and 8 set)
// holds 5 there.
APInt word(A array, unsigned j) { return array.extractBits(3, 3 * j); }
// Works on a copy, so the array passed in keeps its contents and can still be compared with the
// result.
APInt written(A array, unsigned j, A v) {
  APInt out = array;
  out.insertBits(v, 3 * j);
  return out;
}

const std::vector<ArrayCase> &arrayCases() {
  using U = unsigned;
  // The splat in the broadcast row repeats the 3-bit value over 12 bits: 5 becomes 101 101 101
  // 101. In the row that compares a store with its source, the other three words are unchanged, so
  // the arrays are equal exactly when word i already held v.
  static const std::vector<ArrayCase> all = {
      {"%r = smt.array.select %m[%i] : !A", "!smt.bv<3>",
       [](A m, A, U i, A, bool) { return word(m, i); }},
      {"%r = smt.array.store %m[%i], %v : !A", "!A",
       [](A m, A, U i, A v, bool) { return written(m, i, v); }},
      {"%r = smt.array.broadcast %v : !A", "!A",
       [](A, A, U, A v, bool) { return APInt::getSplat(12, v); }},
      {"%r = smt.eq %m, %n : !A", "!smt.bool",
       [](A m, A n, U, A, bool) { return boolean(m == n); }},
      {"%r = smt.distinct %m, %n : !A", "!smt.bool",
       [](A m, A n, U, A, bool) { return boolean(m != n); }},
      {"%r = smt.ite %p, %m, %n : !A", "!A",
       [](A m, A n, U, A, bool p) { return p ? m : n; }},
      // A constant index, a read of the word written and of another, and
      // a write compared with what it overwrote.
      {"%c = smt.bv.constant #smt.bv<2> : !smt.bv<2>\n"
       "%s = smt.array.store %m[%c], %v : !A\n"
       "%r = smt.array.select %s[%i] : !A",
       "!smt.bv<3>",
       [](A m, A, U i, A v, bool) { return i == 2 ? v : word(m, i); }},
      {"%s = smt.array.store %m[%i], %v : !A\n"
       "%r = smt.eq %s, %m : !A",
       "!smt.bool",
       [](A m, A, U i, A v, bool) { return boolean(word(m, i) == v); }},
      {"%b = smt.array.broadcast %v : !A\n"
       "%s = smt.ite %p, %b, %n : !A\n"
       "%r = smt.array.select %s[%i] : !A",
       "!smt.bv<3>",
       [](A, A n, U i, A v, bool p) { return p ? v : word(n, i); }},
  };
  return all;
}

// The operands take 30 input bits together, too many to enumerate as the scalar test does, so each
// row is checked on 4000 samples.
TEST_F(AIGBitBlastTest, EveryArrayOperationOnSampledContents) {
  std::mt19937 random(26);
  for (const ArrayCase &c : arrayCases()) {
    SCOPED_TRACE(c.body);
    auto expand = [](std::string text) {
      // The search restarts from the beginning after each replacement. It ends because the text of
      // `kArray` contains no `!A` itself.
      for (size_t at; (at = text.find("!A")) != std::string::npos;)
        text.replace(at, 2, kArray);
      return text;
    };
    std::string type = expand(c.type);
    std::string text =
        expand("func.func @step(%m: !A, %n: !A, %i: "
               "!smt.bv<2>, %v: !smt.bv<3>, %p: !smt.bool) -> " +
               type + " {\n" + c.body + "\nreturn %r : " + type + "\n}\n");
    OwningOpRef<ModuleOp> module = parseSourceString<ModuleOp>(text, &context);
    ASSERT_TRUE(module);
    auto func = cast<func::FuncOp>(module->getBody()->front());
    AIG aig;
    WordBuilder w(aig);
    // Creates inputs 0 to 11 for %m, 12 to 23 for %n, 24 and 25 for %i, 26 to 28 for %v and 29 for
    // %p. The pushes in the sampling loop must keep this order.
    std::vector<Bits> args = {w.inputs(12), w.inputs(12), w.inputs(2),
                              w.inputs(3), w.inputs(1)};
    std::vector<Bits> results;
    ASSERT_TRUE(succeeded(bitBlast(func, w, args, results)));
    ASSERT_EQ(results[0].size(), bitWidth(func.getResultTypes()[0]));
    Simulator sim(aig);
    for (unsigned sample = 0; sample < 4000; ++sample) {
      // Two independent 12-bit values are equal once in 4096 draws, so without the adjustment
      // below the equality rows would hardly see a true result. With it, at least 1000 of the 4000
      // samples have n equal to m.
      APInt m(12, random() & 0xfff), n(12, random() & 0xfff);
      // Equal arrays, and arrays one word apart, are as common as others.
      if (sample % 4 == 0)
        n = m;
      else if (sample % 4 == 1)
        n = written(m, random() & 3, APInt(3, random() & 7));
      unsigned i = random() & 3;
      APInt v(3, random() & 7);
      bool p = random() & 1;
      std::vector<bool> inputs;
      // Lowest bit first, which puts word j at inputs 3j to 3j+2 and so matches the layout that
      // `word` reads.
      for (unsigned b = 0; b < 12; ++b)
        inputs.push_back(m[b]);
      for (unsigned b = 0; b < 12; ++b)
        inputs.push_back(n[b]);
      inputs.push_back(i & 1);
      inputs.push_back(i >> 1 & 1);
      for (unsigned b = 0; b < 3; ++b)
        inputs.push_back(v[b]);
      inputs.push_back(p);
      sim.evaluate(inputs, {});
      APInt got(results[0].size(), 0);
      for (unsigned b = 0; b < results[0].size(); ++b)
        if (sim.valueOf(results[0][b]))
          got.setBit(b);
      ASSERT_EQ(got, c.reference(m, n, i, v, p))
          << "m=" << m.getZExtValue() << " n=" << n.getZExtValue() << " i=" << i
          << " v=" << v.getZExtValue() << " p=" << p;
    }
  }
}

TEST_F(AIGBitBlastTest, ArraysPastTheBoundAreRefused) {
  // Widths around the bound, and an index too wide to count the words of.
  EXPECT_EQ(arrayBits(2, 3), 12u);
  // 2^64 words do not fit in 64 bits, so the count saturates at the maximum instead of wrapping to
  // a small size that would pass the bound.
  EXPECT_EQ(arrayBits(64, 1), UINT64_MAX);
  // Here the word count 2^40 fits, but the product with 2^30 bits per word is 2^70, so the
  // multiplication has to saturate as well.
  EXPECT_EQ(arrayBits(40, uint64_t(1) << 30), UINT64_MAX);
  // An empty string means accepted. 2^12 words of 16 bits are 65536 bits, which is still allowed;
  // 17 bits per word make 69632, which is not.
  EXPECT_EQ(arrayTooLarge(12, 16), "");
  EXPECT_NE(arrayTooLarge(12, 17), "");
  EXPECT_NE(arrayTooLarge(70, 1), "");
  // A step function over an array above the bound is refused whole, and
  // one that makes such an array from nothing is refused at that
  // operation, before its words are built.
  const char *tooLarge = "!smt.array<[!smt.bv<20> -> !smt.bv<8>]>";
  // Each array here would be 2^20 words of 8 bits, or 8388608 bits. @f has it as a parameter,
  // while the signature of @g shows only narrow vectors, so there the size can only be noticed at
  // the broadcast.
  std::string text =
      std::string("func.func @f(%m: ") + tooLarge +
      ", %i: !smt.bv<20>) -> !smt.bv<8> {\n"
      "%r = smt.array.select %m[%i] : " +
      tooLarge +
      "\nreturn %r : !smt.bv<8>\n}\n"
      "func.func @g(%v: !smt.bv<8>, %i: !smt.bv<20>) -> !smt.bv<8> {\n"
      "%b = smt.array.broadcast %v : " +
      tooLarge + "\n%r = smt.array.select %b[%i] : " + tooLarge +
      "\nreturn %r : !smt.bv<8>\n}\n";
  OwningOpRef<ModuleOp> module = parseSourceString<ModuleOp>(text, &context);
  ASSERT_TRUE(module);
  auto f = cast<func::FuncOp>(module->getBody()->front());
  auto g = cast<func::FuncOp>(*std::next(module->getBody()->begin()));
  AIG aig;
  WordBuilder w(aig);
  std::vector<Bits> results;
  Operation *unsupported = nullptr;
  // %m is given an empty bit vector, so the test itself never creates millions of inputs.
  EXPECT_TRUE(
      failed(bitBlast(f, w, {Bits(), w.inputs(20)}, results, &unsupported)));
  EXPECT_EQ(unsupported, f.getOperation());
  // `unsupported` still points to @f at this point, so the name check below passes only if this
  // call sets it anew.
  EXPECT_TRUE(failed(
      bitBlast(g, w, {w.inputs(8), w.inputs(20)}, results, &unsupported)));
  ASSERT_TRUE(unsupported);
  EXPECT_EQ(unsupported->getName().getStringRef(), "smt.array.broadcast");
}

} // namespace
