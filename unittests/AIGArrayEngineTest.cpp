//===- AIGArrayEngineTest.cpp - Bit-level engines on array designs --------===//
//
// Random designs with a memory of two 2-bit words beside a 2-bit register,
// decided without a bound by IC3/PDR and by the default portfolio (which
// runs bounded model checking on CaDiCaL too), against the reachable states
// enumerated through the evaluator: every proof certified and of a design
// that never fails, every failure replayed and never before the shortest.
//
//===----------------------------------------------------------------------===//
#include "check/Check.h"
#include "check/Evaluator.h"
#include "tosmt/Circuit.h"

#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "gtest/gtest.h"

#include <random>
#include <string>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;

namespace {

constexpr const char *kMem = "!hw.array<i1, i2>";

// A random design: `%m` the memory, `%r` the register, `%x` and `%a`
// inputs; one assumption, then one assertion.
std::string randomDesign(std::mt19937 &random, int memInitial,
                         unsigned regInitial) {
  const char *ops[] = {"addi", "subi", "andi", "ori", "xori", "muli"};
  const char *predicates[] = {"eq", "ne", "ult", "ule", "ugt", "uge"};
  std::vector<std::string> values = {"%x", "%r", "%rd"};
  auto pick = [&] { return values[random() % values.size()]; };
  auto address = [&] { return random() % 2 ? "%a" : "%ra"; };
  auto mem = std::string(" : ") + kMem + "\n";
  std::string text =
      "hw.module @design {\n^bb0(%clk: !seq.clock, %x: i2, %a: i1):\n"
      "  %m = seq.compreg %mn, %clk" +
      (memInitial >= 0 ? " initial " + std::to_string(memInitial) : "") + mem +
      "  %r = seq.compreg %rn, %clk initial " + std::to_string(regInitial) +
      " : i2\n" + "  %one = hw.constant 1 : i2\n" + "  %ra = arith.cmpi " +
      predicates[random() % 6] + ", %r, %one : i2\n" +
      "  %rd = hw.array_read %m[" + address() + "]" + mem;
  for (unsigned i = 0; i < 3; ++i) {
    std::string name = "%v" + std::to_string(i);
    text += "  " + name + " = arith." + ops[random() % 6] + " " + pick() +
            ", " + pick() + " : i2\n";
    values.push_back(name);
  }
  text += "  %w = hw.array_write %m[" + std::string(address()) + "], " +
          pick() + mem;
  text += "  %en = arith.cmpi " + std::string(predicates[random() % 6]) + ", " +
          pick() + ", " + pick() + " : i2\n";
  // Now and then the memory is filled with one value rather than kept.
  std::string keep = "%m";
  if (random() % 4 == 0) {
    text += "  %fill = hw.array_broadcast " + pick() + mem;
    keep = "%fill";
  }
  text += "  %mn = arith.select %en, %w, " + keep + mem;
  text += "  %rn = arith.select %en, " + pick() + ", " + pick() + " : i2\n";
  text += "  %k = hw.constant " + std::to_string(random() % 4) + " : i2\n" +
          "  %q = arith.cmpi " + predicates[random() % 6] + ", " + pick() +
          ", %k : i2\n  verif.assume %q : i1\n";
  // The assertion reads a word, compares words, or compares whole arrays.
  switch (random() % 3) {
  case 0:
    text += "  %p = arith.cmpi " + std::string(predicates[random() % 6]) +
            ", " + pick() + ", " + pick() + " : i2\n";
    break;
  case 1:
    text += "  %o = hw.array_read %m[" + std::string(address()) + "]" + mem +
            "  %p = arith.cmpi " + predicates[random() % 6] + ", %o, " +
            pick() + " : i2\n";
    break;
  default:
    text += "  %same = hw.array_eq %m, %w" + mem +
            "  %p = arith.xori %same, %ra : i1\n";
    break;
  }
  return text + "  verif.assert %p label \"p\" : i1\n}\n";
}

TEST(AIGArrayEngineTest, ProofsAndFailuresAgreeWithReachableStates) {
  MLIRContext context;
  context
      .loadDialect<arith::ArithDialect, func::FuncDialect, verif::VerifDialect,
                   hw::HWDialect, seq::SeqDialect, ltl::LTLDialect>();
  std::mt19937 random(26);
  unsigned proved = 0, failed = 0, arrayClauses = 0;
  for (unsigned round = 0; round < 40; ++round) {
    int memInitial = random() % 3 == 0 ? -1 : int(random() % 4);
    unsigned regInitial = random() % 4;
    std::string text = randomDesign(random, memInitial, regInitial);
    SCOPED_TRACE(text);
    test::DiagnosticCapture diagnostics(&context);
    OwningOpRef<ModuleOp> module =
        parseSourceString<ModuleOp>(text, &context, "input.mlir");
    ASSERT_TRUE(module) << diagnostics.first();
    Options options;
    options.module = "design";
    options.prove = true;
    options.timeoutSeconds = 120;
    FailureOr<std::vector<Problem>> problems =
        collectProblems(*module, options);
    ASSERT_TRUE(succeeded(problems) && problems->size() == 1);
    Result unbounded = decide(problems->front(), options);
    options.engine = EngineChoice::PDR;
    Result pdr = decide(problems->front(), options);

    // Breadth first over (word 0, word 1, r) from the initial states.
    tosmt::CircuitError error{UnknownLoc::get(&context), ""};
    FailureOr<tosmt::Circuit> circuit =
        tosmt::extractCircuit(module->getBody()->front().getRegion(0).front(),
                              tosmt::CircuitForm::Module, error);
    ASSERT_TRUE(succeeded(circuit)) << error.message;
    unsigned firstReg = circuit->firstRegisterPort();
    ASSERT_TRUE(circuit->ports[firstReg].isArray());
    Evaluator evaluator(*circuit);
    auto stateOf = [](uint64_t w0, uint64_t w1, uint64_t r) {
      return unsigned(w0 * 16 + w1 * 4 + r);
    };
    std::vector<int> depth(64, -1);
    std::vector<unsigned> frontier;
    for (unsigned w0 = 0; w0 < 4; ++w0)
      for (unsigned w1 = 0; w1 < 4; ++w1)
        if (memInitial < 0 || (int(w0) == memInitial && w0 == w1)) {
          depth[stateOf(w0, w1, regInitial)] = 0;
          frontier.push_back(stateOf(w0, w1, regInitial));
        }
    int shortest = -1;
    for (unsigned k = 0; !frontier.empty() && shortest < 0; ++k) {
      std::vector<unsigned> next;
      for (unsigned state : frontier)
        for (unsigned x = 0; x < 4; ++x)
          for (unsigned a = 0; a < 2; ++a) {
            ArrayContents mem{llvm::APInt(2, 0),
                              {{0, llvm::APInt(2, state / 16)},
                               {1, llvm::APInt(2, state / 4 % 4)}}};
            evaluator.evaluate({llvm::APInt(1, 0), llvm::APInt(2, x),
                                llvm::APInt(1, a), llvm::APInt(2, 0),
                                llvm::APInt(2, state % 4)},
                               {mem});
            if (!evaluator.condition(0))
              continue; // The assumption ends this run.
            if (!evaluator.condition(1) && shortest < 0)
              shortest = int(k);
            const ArrayContents &after = evaluator.nextArray(0);
            unsigned to =
                stateOf(after.at(0).getZExtValue(), after.at(1).getZExtValue(),
                        evaluator.next(1).getZExtValue());
            if (depth[to] < 0) {
              depth[to] = int(k + 1);
              next.push_back(to);
            }
          }
      frontier = std::move(next);
    }

    for (const Result *result : {&unbounded, &pdr}) {
      if (shortest < 0) {
        // A proof is posted only once its certificate is checked.
        ASSERT_EQ(stringifyStatus(result->status), "proved") << result->message;
        ASSERT_TRUE(result->proof);
      } else {
        // A failure is reported only once it replays.
        ASSERT_EQ(stringifyStatus(result->status), "fail") << result->message;
        if (result->shortest) {
          EXPECT_EQ(result->step, unsigned(shortest));
        } else {
          EXPECT_GE(result->step, unsigned(shortest));
        }
      }
    }
    if (shortest < 0) {
      ++proved;
      ASSERT_EQ(pdr.proof->engine, "pdr");
      for (const auto &clause : pdr.proof->clauses)
        for (const Certificate::Literal &lit : clause)
          arrayClauses += !lit.symbolic && lit.reg == 0;
    } else {
      ++failed;
    }
  }
  // Both verdicts, and invariants over the memory's words, are drawn often
  // enough to matter.
  EXPECT_GE(proved, 8u);
  EXPECT_GE(failed, 8u);
  EXPECT_GE(arrayClauses, 1u);
}

} // namespace
