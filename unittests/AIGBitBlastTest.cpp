//===- AIGBitBlastTest.cpp - smt step functions to AIGs -------------------===//
//
// Each smt operation that a step function can hold, bit-blasted and
// simulated on every value of its operands (3-bit vectors and booleans)
// against the SMT-LIB result: this catches operations mapped to the wrong
// builder, and attributes (predicates, extract bounds, repeat counts,
// operand order) read wrongly.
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

using namespace mlir;
using namespace orvane::aig;
using namespace orvane::testing;

namespace {

struct Case {
  /// The body, defining %r from %a, %b (!smt.bv<3>) and %p, %q (!smt.bool).
  const char *body;
  /// The type of %r.
  const char *type;
  std::function<APInt(const APInt &, const APInt &, bool, bool)> reference;
};

using A = const APInt &;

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

class AIGBitBlastTest : public ::testing::Test {
protected:
  AIGBitBlastTest() {
    context.loadDialect<func::FuncDialect, smt::SMTDialect>();
  }

  OwningOpRef<ModuleOp> parse(const std::string &body, const char *type) {
    std::string text = "func.func @step(%a: !smt.bv<3>, %b: !smt.bv<3>, "
                       "%p: !smt.bool, %q: !smt.bool) -> " +
                       std::string(type) + " {\n" + body +
                       "\nreturn %r : " + type + "\n}\n";
    return parseSourceString<ModuleOp>(text, &context);
  }

  MLIRContext context;
};

TEST_F(AIGBitBlastTest, EveryOperationOnEveryOperandValue) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.body);
    OwningOpRef<ModuleOp> module = parse(c.body, c.type);
    ASSERT_TRUE(module);
    auto func = cast<func::FuncOp>(module->getBody()->front());
    AIG aig;
    WordBuilder w(aig);
    std::vector<Bits> args = {w.inputs(3), w.inputs(3), w.inputs(1),
                              w.inputs(1)};
    std::vector<Bits> results;
    Operation *unsupported = nullptr;
    ASSERT_TRUE(succeeded(bitBlast(func, w, args, results, &unsupported)));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), bitWidth(func.getResultTypes()[0]));
    Simulator sim(aig);
    for (unsigned v = 0; v < 256; ++v) {
      std::vector<bool> inputs;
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
  ASSERT_TRUE(unsupported);
  EXPECT_EQ(unsupported->getName().getStringRef(), "smt.declare_fun");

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
  w.bound(nullptr, aig.numVars() + 4);
  std::vector<Bits> results;
  Operation *unsupported = nullptr;
  EXPECT_TRUE(failed(bitBlast(func, w, args, results, &unsupported)));
  EXPECT_EQ(unsupported, nullptr);
  EXPECT_NE(w.halted(), "");
}

} // namespace
