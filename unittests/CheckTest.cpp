//===- CheckTest.cpp - Deciding verification problems ---------------------===//
#include "check/Check.h"
#include "check/Evaluator.h"
#include "check/SourceNames.h"
#include "tosmt/Circuit.h"

#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/AsmParser/AsmParser.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/SourceMgr.h"
#include "gtest/gtest.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;

namespace {

class CheckTest : public ::testing::Test {
protected:
  // The parser rejects operations of a dialect it does not know, so all the dialects used in the
  // texts below are loaded before the first parse.
  CheckTest() {
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
  }

  /// Parses `text`, which must hold exactly one problem, and decides it.
  Result decideOne(StringRef text, const Options &options = {}) {
    // Parser messages are collected here so that a typo in a test's text is shown with the failed
    // expectation.
    test::DiagnosticCapture diagnostics(&context);
    // The module goes into the fixture rather than a local, because problems point at its
    // operations and several tests inspect it after the verdict. The next call replaces it. The
    // buffer name is part of the locations that error messages are compared with.
    module = parseSourceString<ModuleOp>(text, &context, "input.mlir");
    // EXPECT followed by an early return, because ASSERT works only in functions that return void.
    // The default `Result` lets the caller carry on to its own checks.
    EXPECT_TRUE(module) << diagnostics.first();
    if (!module)
      return {};
    FailureOr<std::vector<Problem>> problems =
        collectProblems(*module, options);
    EXPECT_TRUE(succeeded(problems));
    EXPECT_EQ(problems->size(), 1u);
    if (failed(problems) || problems->size() != 1)
      return {};
    // The same options serve both collecting and deciding; the first picks the design module by
    // them and the second the depth, engine and time limit.
    return decide(problems->front(), options);
  }

  /// Breadth first over the states (r, s) of the random design last decided
  /// (see RandomDesign), from r free and s at `initial`: `visit(evaluator,
  /// k)` at each state reached at step k, with each input that keeps the
  /// assumption (statement 0).
  template <typename Visit> void searchStates(unsigned initial, Visit visit) {
    auto *design = &*module->getBody()->begin();
    tosmt::CircuitError error{UnknownLoc::get(&context), ""};
    FailureOr<tosmt::Circuit> circuit = tosmt::extractCircuit(
        design->getRegion(0).front(), tosmt::CircuitForm::Module, error);
    ASSERT_TRUE(succeeded(circuit)) << error.message;
    Evaluator evaluator(*circuit);
    std::vector<uint8_t> seen(16, 0);
    std::vector<unsigned> frontier;
    for (unsigned r = 0; r < 4; ++r) {
      seen[r * 4 + initial] = 1;
      frontier.push_back(r * 4 + initial);
    }
    for (unsigned k = 0; !frontier.empty(); ++k) {
      std::vector<unsigned> next;
      for (unsigned state : frontier)
        for (unsigned x = 0; x < 4; ++x) {
          evaluator.evaluate({llvm::APInt(1, 0), llvm::APInt(2, x),
                              llvm::APInt(2, state / 4),
                              llvm::APInt(2, state % 4)});
          if (!evaluator.condition(0))
            continue; // The assumption ends this run.
          visit(evaluator, k);
          unsigned to = unsigned(evaluator.next(0).getZExtValue()) * 4 +
                        unsigned(evaluator.next(1).getZExtValue());
          if (!seen[to]) {
            seen[to] = 1;
            next.push_back(to);
          }
        }
      frontier = std::move(next);
    }
  }

  MLIRContext context;
  // Declared after the context so that it is destroyed before it.
  OwningOpRef<ModuleOp> module;
};

/// The start of a random design over the input %x and the 2-bit registers
/// %r and %s: four operations %v0 to %v3, each over the values named before
/// it, and the initial value of %s.
struct RandomDesign {
  explicit RandomDesign(std::mt19937 &random) : random(random) {
    static const char *ops[] = {"addi", "subi", "muli",  "andi",  "ori",
                                "xori", "shli", "shrui", "remui", "divui"};
    for (unsigned i = 0; i < 4; ++i) {
      std::string name = "%v" + std::to_string(i);
      body += "  " + name + " = arith." + ops[random() % 10] + " " + pick() +
              ", " + pick() + " : i2\n";
      values.push_back(name);
    }
    initial = random() % 4;
  }
  /// One of the values named so far.
  std::string pick() { return values[random() % values.size()]; }
  const char *predicate() {
    static const char *predicates[] = {"eq", "ne", "ult", "ule", "ugt", "uge"};
    return predicates[random() % 6];
  }

  std::mt19937 &random;
  std::vector<std::string> values = {"%x", "%r", "%s"};
  std::string body;
  unsigned initial;
};

bool passes(Status status) {
  return status == Status::Pass || status == Status::Proved;
}

// A clock that starts low and that `loop` inverts: it rises between steps
// 0 and 1, 2 and 3, ...
std::string toggling(unsigned bound, StringRef initialValues,
                     StringRef circuit) {
  // Counts registers by their separators: "" gives 0, "0 : i8" gives 1 and "unit, 2 : i2" gives 2.
  // The values must be separated by exactly a comma and one space, or the count no longer fits the
  // list.
  unsigned numRegs = initialValues.empty() ? 0 : 1 + initialValues.count(", ");
  // The pieces are joined lazily and refer to temporaries, so the conversion to a string has to
  // happen within this one expression. The text before `circuit` is eight lines long, and expected
  // source positions in later tests depend on that.
  return ("verif.bmc bound " + Twine(bound) + " num_regs " + Twine(numRegs) +
          " initial_values [" + initialValues +
          "] init {\n"
          "  %c = seq.const_clock low\n"
          "  verif.yield %c : !seq.clock\n"
          "} loop {\n"
          "^bb0(%c: !seq.clock):\n"
          "  %n = seq.clock_inv %c\n"
          "  verif.yield %n : !seq.clock\n"
          "} circuit {\n" +
          circuit + "}\n")
      .str();
}

// The counter of the worked example: enabled increments, at most 9.
constexpr StringLiteral kCounter = R"(
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  %three = hw.constant 3 : i8
  %is3 = arith.cmpi eq, %count, %three : i8
  verif.cover %is3 label "three" : i1
  %big = hw.constant 200 : i8
  %isBig = arith.cmpi eq, %count, %big : i8
  verif.cover %isBig label "two_hundred" : i1
  verif.yield %next : i8
)";

// The clock rises after each even step, so at step k the count can be at most k / 2 rounded up: 9
// at step 18 and 10 at step 19. Bound 19 checks steps 0 to 18 and passes; bound 20 adds the one
// step at which the limit of 9 can be broken.
TEST_F(CheckTest, WorkedExampleFailsFirstAtStepNineteen) {
  Result holds = decideOne(toggling(19, "0 : i8", kCounter));
  EXPECT_EQ(holds.status, Status::Pass) << holds.message;
  // Covers: three is first possible at step 5 (2c - 1 with c = 3); 200 is
  // out of reach in 19 steps.
  ASSERT_EQ(holds.covers.size(), 2u);
  EXPECT_TRUE(holds.covers[0].reached);
  EXPECT_EQ(holds.covers[0].step, 5u);
  EXPECT_EQ(holds.covers[0].label, "three");
  // An unreachable cover does not spoil the verdict: the result is still a pass and the entry
  // merely stays unreached.
  EXPECT_FALSE(holds.covers[1].reached);

  Result fails = decideOne(toggling(20, "0 : i8", kCounter));
  ASSERT_EQ(fails.status, Status::Fail) << fails.message;
  EXPECT_EQ(fails.step, 19u);
  EXPECT_EQ(fails.violated, "count_le_9");
  const Trace &trace = fails.counterexample;
  // One row per step from 0 to the violation at 19. The size has to be right before rows 0 and 19
  // are read.
  ASSERT_EQ(trace.values.size(), 20u);
  // clock, en, the register, then the statements.
  ASSERT_GE(trace.signals.size(), 3u);
  EXPECT_EQ(trace.signals[0].kind, SignalKind::Clock);
  EXPECT_EQ(trace.signals[1].kind, SignalKind::Input);
  EXPECT_EQ(trace.signals[2].kind, SignalKind::Register);
  // Indexed by step, then by signal. The register reads 10 in the last row, which is possible only
  // if the enable was high before every rising edge.
  EXPECT_EQ(trace.values[19][2], llvm::APInt(8, 10));
  EXPECT_EQ(trace.values[0][2], llvm::APInt(8, 0));
}

// One problem text with its verdict. The step and the violated label are compared for failures
// alone, so passing rows leave them at their defaults.
struct Case {
  const char *name;
  std::string text;
  Status status;
  unsigned step = 0;
  const char *violated = "";
};

// GoogleTest finds this overload by the type of its argument and prints the row's name; without it
// a failing row would be shown as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Joins the fixture, for its context and `decideOne`, with the table parameter.
class CheckCases : public CheckTest,
                   public ::testing::WithParamInterface<Case> {};

TEST_P(CheckCases, Decides) {
  const Case &c = GetParam();
  Options options;
  // The text itself tells which mode is needed: a plain hardware module must be picked by name and
  // has no bound of its own, so it is given depth 4, meaning cycles 0 to 3. The other texts carry
  // their own bound or depth.
  if (c.text.find("hw.module @design") != std::string::npos) {
    options.module = "design";
    options.depth = 4;
  }
  // The statuses are compared as strings further down so that a mismatch prints words instead of
  // enum values.
  Result result = decideOne(c.text, options);
  EXPECT_EQ(stringifyStatus(result.status), stringifyStatus(c.status))
      << result.message;
  if (c.status == Status::Fail) {
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(result.violated, c.violated);
  }
}

// A register that counts the rising edges of the first clock; the assertion
// is that it stays below 2.
constexpr StringLiteral kTwoClocks = R"(
^bb0(%a: !seq.clock, %b: !seq.clock, %r: i8):
  %one = hw.constant 1 : i8
  %two = hw.constant 2 : i8
  %next = arith.addi %r, %one : i8
  %ok = arith.cmpi ult, %r, %two : i8
  verif.assert %ok label "below_2" : i1
  verif.yield %next : i8
)";

std::string twoClocks(unsigned bound, bool firstToggles) {
  // Both clocks start low and one of them is inverted by the loop. With the first toggling, the
  // register is 1 from step 1 and 2 from step 3, so bound 4 fails at step 3 and bound 3 passes.
  // With the second toggling the register stays 0, because registers follow the first clock.
  return ("verif.bmc bound " + Twine(bound) +
          " num_regs 1 initial_values [0 : i8] init {\n"
          "  %l = seq.const_clock low\n"
          "  verif.yield %l, %l : !seq.clock, !seq.clock\n"
          "} loop {\n"
          "^bb0(%a: !seq.clock, %b: !seq.clock):\n"
          "  %n = seq.clock_inv " +
          (firstToggles ? "%a" : "%b") +
          "\n"
          "  verif.yield " +
          (firstToggles ? "%n, %b" : "%a, %n") +
          " : !seq.clock, !seq.clock\n"
          "} circuit {\n" +
          kTwoClocks + "}\n")
      .str();
}

// A clocked assertion of `false` on the toggling clock, at `edge`.
std::string clockedFalse(unsigned bound, StringRef edge) {
  // The clock is low at step 0, high at step 1 and low at step 2, so `posedge` and `edge` first
  // fire at step 1 and `negedge` at step 2. Step 0 has no step before it and thus no edge, which
  // is why bound 1 passes even though the property is false.
  return toggling(bound, "",
                  ("^bb0(%clk: !seq.clock):\n"
                   "  %b = seq.from_clock %clk\n"
                   "  %f = hw.constant false\n"
                   "  verif.clocked_assert %f, " +
                   edge + " %b label \"never\" : i1\n")
                      .str());
}

// An input that must not be 7, optionally assumed not to be.
std::string notSeven(bool assumed) {
  // Unassumed, the input can be 7 at once and the failure is at step 0. The assumption uses the
  // very condition that is asserted, so it rules out the violation within the same step.
  return toggling(3, "",
                  std::string("^bb0(%clk: !seq.clock, %x: i8):\n"
                              "  %seven = hw.constant 7 : i8\n"
                              "  %ok = arith.cmpi ne, %x, %seven : i8\n") +
                      (assumed ? "  verif.assume %ok : i1\n" : "") +
                      "  verif.assert %ok label \"not_seven\" : i1\n");
}

// A register that is 0 at step 0 and 1 from step 1 on, under the assumption
// that it is 0: every run ends its assumptions at step 1, so a violation at
// step 0 is found and one at step 1 is not.
std::string assumedZero(StringRef assertion) {
  // The caller's assertion picks between two prepared conditions. `%x3` depends on the free input
  // alone and can break at step 0. `%r1` is false just when the register is 1, which is exactly
  // when the assumption is false as well.
  return toggling(4, "0 : i1",
                  ("^bb0(%clk: !seq.clock, %x: i8, %r: i1):\n"
                   "  %t = hw.constant true\n"
                   "  %f = hw.constant false\n"
                   "  %zero = arith.cmpi eq, %r, %f : i1\n"
                   "  verif.assume %zero : i1\n"
                   "  %three = hw.constant 3 : i8\n"
                   "  %x3 = arith.cmpi ne, %x, %three : i8\n"
                   "  %r1 = arith.cmpi ne, %r, %t : i1\n" +
                   assertion + "  verif.yield %t : i1\n")
                      .str());
}

// The register is fed back to itself, so its start decides everything: given as `unit` it may hold
// any 4-bit value, 5 included, and fails at step 0; given as 0 it never gets to 5, whatever the
// bound.
constexpr StringLiteral kFreeRegister = R"(
^bb0(%clk: !seq.clock, %r: i4):
  %five = hw.constant 5 : i4
  %ok = arith.cmpi ne, %r, %five : i4
  verif.assert %ok label "not_five" : i1
  verif.yield %r : i4
)";

std::string lec(StringRef second) {
  // The first side is fixed to the sum of both arguments, and the caller writes the body of the
  // second side in terms of the same `%a` and `%b`.
  return ("verif.lec first {\n"
          "^bb0(%a: i4, %b: i4):\n"
          "  %s = arith.addi %a, %b : i4\n"
          "  verif.yield %s : i4\n"
          "} second {\n"
          "^bb0(%a: i4, %b: i4):\n" +
          second + "}\n")
      .str();
}

std::string formal(StringRef parameters, StringRef body,
                   StringRef name = "test") {
  // `parameters` is the text of a whole dictionary, braces included, such as "{depth = 3 : i64}".
  // The name is a symbol, so two of these in one module need different names.
  return ("verif.formal @" + name + " " + parameters + " {\n" + body + "}\n")
      .str();
}

// A counter from 0 that must not reach 3 (graph region: used before it is
// defined).
constexpr StringLiteral kSequentialBody = R"(
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %c, %one : i8
  %c = seq.compreg %next, %clk initial 0 : i8
  %three = hw.constant 3 : i8
  %ok = arith.cmpi ne, %c, %three : i8
  verif.assert %ok label "not_three" : i1
)";

std::string design(StringRef body) {
  // The ports are fixed: one clock and one 8-bit input named `%in`. The body may use values before
  // they are defined, which is how registers refer to their next value.
  return ("hw.module @design {\n^bb0(%clk: !seq.clock, %in: i8):\n" + body +
          "}\n")
      .str();
}

// Several rows come in pairs just either side of a limit. The sequential body counts 0, 1, 2, 3 in
// cycles 0 to 3, so depth 3 passes and depth 4 fails at step 3. In `lec_fails` the sum and the OR
// differ as soon as both inputs share a set bit, for example 2 against 1 for a = b = 1.
// `design_holds` expects a proof although only a depth is given.
INSTANTIATE_TEST_SUITE_P(
    Problems, CheckCases,
    ::testing::Values(
        Case{"first_clock_latches_fail", twoClocks(4, true), Status::Fail, 3,
             "below_2"},
        Case{"first_clock_latches_pass", twoClocks(3, true), Status::Pass},
        Case{"second_clock_never_latches", twoClocks(12, false), Status::Pass},
        Case{"posedge", clockedFalse(4, "posedge"), Status::Fail, 1, "never"},
        Case{"negedge", clockedFalse(4, "negedge"), Status::Fail, 2, "never"},
        Case{"edge", clockedFalse(4, "edge"), Status::Fail, 1, "never"},
        Case{"clocked_never_at_step_0", clockedFalse(1, "edge"), Status::Pass},
        Case{"violation", notSeven(false), Status::Fail, 0, "not_seven"},
        Case{"assumption_rules_out", notSeven(true), Status::Pass},
        Case{"assumption_later_does_not_hide_earlier",
             assumedZero("  verif.assert %x3 label \"x3\" : i1\n"),
             Status::Fail, 0, "x3"},
        Case{"assumption_up_to_checked_step",
             assumedZero("  verif.assert %r1 label \"r1\" : i1\n"),
             Status::Pass},
        Case{"unconstrained_register", toggling(1, "unit", kFreeRegister),
             Status::Fail, 0, "not_five"},
        Case{"initialised_register", toggling(6, "0 : i4", kFreeRegister),
             Status::Pass},
        Case{"lec_holds",
             lec("  %s = arith.addi %b, %a : i4\n  verif.yield %s : i4\n"),
             Status::Pass},
        Case{"lec_fails",
             lec("  %s = arith.ori %a, %b : i4\n  verif.yield %s : i4\n"),
             Status::Fail, 0, "output 0"},
        Case{"refines_fails",
             "verif.refines first {\n^bb0(%a: i4):\n  verif.yield %a : i4\n"
             "} second {\n^bb0(%a: i4):\n  %n = arith.xori %a, %a : i4\n"
             "  verif.yield %n : i4\n}\n",
             Status::Fail, 0, "output 0"},
        Case{"formal_comb_holds",
             formal("{}", "  %x = verif.symbolic_value : i8\n"
                          "  %y = verif.symbolic_value : i8\n"
                          "  %a = arith.muli %x, %y : i8\n"
                          "  %b = arith.muli %y, %x : i8\n"
                          "  %eq = arith.cmpi eq, %a, %b : i8\n"
                          "  verif.assert %eq : i1\n"),
             Status::Pass},
        Case{"formal_comb_fails",
             formal("{}", "  %x = verif.symbolic_value : i8\n"
                          "  %five = hw.constant 5 : i8\n"
                          "  %ne = arith.cmpi ne, %x, %five : i8\n"
                          "  verif.assert %ne label \"x\" : i1\n"),
             Status::Fail, 0, "x"},
        Case{"formal_comb_assumed",
             formal("{}", "  %x = verif.symbolic_value : i8\n"
                          "  %five = hw.constant 5 : i8\n"
                          "  %ne = arith.cmpi ne, %x, %five : i8\n"
                          "  verif.assume %ne : i1\n"
                          "  verif.assert %ne label \"x\" : i1\n"),
             Status::Pass},
        Case{"formal_sequential_holds",
             formal("{depth = 3 : i64}", kSequentialBody), Status::Pass},
        Case{"formal_sequential_fails",
             formal("{depth = 4 : i64}", kSequentialBody), Status::Fail, 3,
             "not_three"},
        Case{"formal_default_depth", formal("{}", kSequentialBody),
             Status::Fail, 3, "not_three"},
        // Depth 4: the register is 0, 1, 2, 3 in cycles 0..3.
        Case{"design_fails",
             design("  %one = hw.constant 1 : i8\n"
                    "  %next = arith.addi %c, %one : i8\n"
                    "  %c = seq.compreg %next, %clk initial 0 : i8\n"
                    "  %three = hw.constant 3 : i8\n"
                    "  %ok = arith.cmpi ne, %c, %three : i8\n"
                    "  verif.assert %ok label \"not_three\" : i1\n"),
             Status::Fail, 3, "not_three"},
        Case{
            "design_input_register",
            design("  %c = seq.compreg %in, %clk initial 0 : i8\n"
                   "  %b = seq.from_clock %clk\n"
                   "  %nine = hw.constant 9 : i8\n"
                   "  %ok = arith.cmpi ne, %c, %nine : i8\n"
                   "  verif.clocked_assert %ok, posedge %b label \"c\" : i1\n"),
            Status::Fail, 1, "c"},
        Case{"design_holds",
             design("  %c = seq.compreg %c, %clk initial 0 : i8\n"
                    "  %zero = hw.constant 0 : i8\n"
                    "  %ok = arith.cmpi eq, %c, %zero : i8\n"
                    "  verif.assert %ok : i1\n"),
             Status::Proved}),
    [](const ::testing::TestParamInfo<Case> &info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them to
      // be unique, so the names in the table must follow that.
      return std::string(info.param.name);
    });

// Signals are named after the SSA names of the source when the parser's
// record is at hand, and after locations, symbolic names or their place
// otherwise.
TEST_F(CheckTest, NamesSignalsAfterTheSource) {
  std::string text = toggling(20, "0 : i8", kCounter) +
                     formal("{}", "  %x = verif.symbolic_value : i8\n"
                                  "  %0 = verif.symbolic_value : i8\n"
                                  "  %ne = arith.cmpi ne, %x, %0 : i8\n"
                                  "  verif.assert %ne : i1\n");
  llvm::SourceMgr sourceMgr;
  // The buffer refers to `text` without copying it, so `text` has to outlive the source manager.
  // The name "in" is what appears in location-based signal names.
  sourceMgr.AddNewSourceBuffer(llvm::MemoryBuffer::getMemBuffer(text, "in"),
                               llvm::SMLoc());
  AsmParserState state;
  Block block;
  // This entry point is used instead of `parseSourceString` because it fills the `AsmParserState`
  // with the SSA names. It parses into a bare block, without a module around the operations.
  ASSERT_TRUE(succeeded(
      parseAsmSourceFile(sourceMgr, &block, ParserConfig(&context), &state)));
  SourceNames names(state);
  Options options;
  // Wrapped in a reference, so the options do not own the lookup; `names` and the parser state
  // behind it must live until the last `decide`.
  options.valueName = std::ref(names);
  // The first problem has names for all its values and labels. In the second, `%0` is a mere
  // number and gets a name by its place, while the unlabelled assertion falls back on its
  // location.
  std::vector<std::vector<std::string>> expected = {
      {"clk", "en", "count", "count_le_9", "three", "two_hundred"},
      {"x", "sym1", "in:29:3"}};
  auto it = block.begin();
  for (const std::vector<std::string> &signals : expected) {
    // Built by hand, since `collectProblems` takes a module and there is none here. The iterator
    // moves on within the expression, so each pass of the loop takes the next operation of the
    // block.
    Problem problem{&*it++, ProblemKind::BMC, "", 0};
    // The kind has to agree with the operation, so it is corrected for the formal test.
    if (isa<verif::FormalOp>(problem.op))
      problem.kind = ProblemKind::Formal;
    Result result = decide(problem, options);
    // Only a failure comes with a counterexample to read signal names from, so the test stops on
    // another verdict.
    ASSERT_EQ(result.status, Status::Fail) << result.message;
    std::vector<std::string> got;
    for (const Signal &signal : result.counterexample.signals)
      got.push_back(signal.name);
    EXPECT_EQ(got, signals);
  }
}

// A text that the checker must refuse, with a part of the message it should give. A part suffices,
// so that most rows need not spell out the location.
struct ErrorCase {
  const char *name;
  std::string text;
  const char *message;
};
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class CheckErrors : public CheckTest,
                    public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CheckErrors, ReportsWithoutVerdict) {
  const ErrorCase &c = GetParam();
  Options options;
  // No depth is set here, unlike in the verdict table, because these designs are refused before
  // any depth could matter.
  if (c.text.find("hw.module @design") != std::string::npos)
    options.module = "design";
  Result result = decideOne(c.text, options);
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_NE(result.message.find(c.message), std::string::npos)
      << result.message;
}

INSTANTIATE_TEST_SUITE_P(
    Problems, CheckErrors,
    ::testing::Values(
        ErrorCase{"unsupported_op",
                  toggling(2, "",
                           "^bb0(%clk: !seq.clock, %x: i8):\n"
                           "  %y = arith.floordivsi %x, %x : i8\n"
                           "  %ok = arith.cmpi eq, %x, %y : i8\n"
                           "  verif.assert %ok : i1\n"),
                  "input.mlir:10:8: 'arith.floordivsi' is not supported by "
                  "the checker"},
        ErrorCase{"unsupported_type",
                  toggling(2, "",
                           "^bb0(%clk: !seq.clock, %x: index):\n"
                           "  %t = hw.constant true\n"
                           "  verif.assert %t : i1\n"),
                  "type 'index' is not supported by the checker"},
        ErrorCase{"register_is_clock",
                  "verif.bmc bound 2 num_regs 1 initial_values [unit] init "
                  "{\n  %c = seq.const_clock low\n"
                  "  verif.yield %c, %c : !seq.clock, !seq.clock\n} loop {\n"
                  "^bb0(%a: !seq.clock, %b: !seq.clock):\n"
                  "  verif.yield %a, %b : !seq.clock, !seq.clock\n"
                  "} circuit {\n^bb0(%c: !seq.clock, %r: !seq.clock):\n"
                  "  verif.yield %c : !seq.clock\n}\n",
                  "register 0 (argument 1) is a clock"},
        ErrorCase{"too_many_registers",
                  "verif.bmc bound 2 num_regs 2 initial_values [unit, unit] "
                  "init {\n  %c = seq.const_clock low\n"
                  "  verif.yield %c : !seq.clock\n} loop {\n"
                  "^bb0(%c: !seq.clock):\n  verif.yield %c : !seq.clock\n"
                  "} circuit {\n^bb0(%c: !seq.clock):\n"
                  "  verif.yield %c : !seq.clock\n}\n",
                  "2 registers but its circuit only 1 arguments"},
        ErrorCase{"yield_type",
                  toggling(2, "unit",
                           "^bb0(%c: !seq.clock, %r: i8):\n"
                           "  %t = hw.constant true\n"
                           "  verif.yield %t : i1\n"),
                  "the next value of register 0 has type 'i1', the register "
                  "'i8'"},
        ErrorCase{"absurd_bound", toggling(4000000000u, "0 : i8", kCounter),
                  "bound 4000000000 is too large for the checker"},
        ErrorCase{"absurd_depth",
                  formal("{depth = 99999999999 : i64}", kSequentialBody),
                  "depth 99999999999 is out of range"},
        ErrorCase{"two_clocks",
                  "hw.module @design {\n^bb0(%a: !seq.clock, %b: "
                  "!seq.clock):\n}\n",
                  "a design has one clock, this module has 2"},
        ErrorCase{"inverted_design_clock",
                  design("  %n = seq.clock_inv %clk\n"
                         "  %c = seq.compreg %in, %n : i8\n"),
                  "the register is clocked on the inverted design clock"},
        ErrorCase{"comb_loop",
                  design("  %a = arith.addi %b, %in : i8\n"
                         "  %b = arith.xori %a, %in : i8\n"),
                  "combinational loop through 'arith."},
        ErrorCase{"temporal",
                  formal("{}", "  %x = verif.symbolic_value : i1\n"
                               "  %c = verif.symbolic_value : i1\n"
                               "  %p = ltl.clock %x, posedge %c : i1\n"
                               "  verif.assert %p : !ltl.sequence\n"),
                  "a temporal statement is checked on the design clock; this "
                  "one is clocked by another signal"},
        ErrorCase{"statement_in_lec",
                  "verif.lec first {\n^bb0(%a: i1):\n  verif.assert %a : i1\n"
                  "  verif.yield %a : i1\n} second {\n^bb0(%a: i1):\n"
                  "  verif.yield %a : i1\n}\n",
                  "'verif.assert' is not supported by the checker"}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) {
      // As in the table of verdicts, the row's name becomes the suffix of the test's name.
      return std::string(info.param.name);
    });

// A missing module is found while collecting, before there is a problem to decide. It is therefore
// reported as a diagnostic and a failed result, not through a `Result` with an error status.
TEST_F(CheckTest, MissingDesignIsADiagnostic) {
  test::DiagnosticCapture diagnostics(&context);
  module = parseSourceString<ModuleOp>(design(""), &context);
  Options options;
  options.module = "other";
  EXPECT_TRUE(failed(collectProblems(*module, options)));
  EXPECT_EQ(diagnostics.first(), "no 'hw.module' named 'other' in the input");
}

TEST_F(CheckTest, ProblemsInFileOrder) {
  module = parseSourceString<ModuleOp>(
      formal("{}", "") + toggling(3, "0 : i8", kCounter) +
          lec("  verif.yield %a : i4\n") +
          formal("{depth = 7 : i64}", kSequentialBody, "second"),
      &context, "f.mlir");
  ASSERT_TRUE(module);
  FailureOr<std::vector<Problem>> problems = collectProblems(*module, {});
  ASSERT_TRUE(succeeded(problems));
  ASSERT_EQ(problems->size(), 4u);
  EXPECT_EQ((*problems)[0].kind, ProblemKind::Formal);
  // No depth was given, so the bound stays 0 at this stage; the last problem shows that a written
  // depth is taken over as 7.
  EXPECT_EQ((*problems)[0].bound, 0u);
  EXPECT_EQ((*problems)[1].kind, ProblemKind::BMC);
  EXPECT_EQ((*problems)[1].name, "f.mlir:3:1");
  EXPECT_EQ((*problems)[1].bound, 3u);
  EXPECT_EQ((*problems)[2].kind, ProblemKind::LEC);
  EXPECT_EQ((*problems)[3].bound, 7u);
}

// Runs the same questions through solver processes, so both programs have to be available. The
// results must agree with the built-in path down to the step and the cover, not merely in the
// verdict.
TEST_F(CheckTest, ExternalSolverAgrees) {
  // The command is given whole, with its options. `cvc5` needs the incremental flag because a
  // script asks more than one question and uses push and pop.
  for (const char *solver : {"z3 -smt2", "cvc5 --lang smt2 --incremental"}) {
    Options options;
    options.solverCommand = solver;
    Result fails = decideOne(toggling(20, "0 : i8", kCounter), options);
    ASSERT_EQ(fails.status, Status::Fail) << solver << ": " << fails.message;
    EXPECT_EQ(fails.step, 19u);
    EXPECT_EQ(fails.violated, "count_le_9");
    ASSERT_EQ(fails.covers.size(), 2u);
    EXPECT_EQ(fails.covers[0].step, 5u);
    Result holds = decideOne(
        lec("  %s = arith.addi %b, %a : i4\n  verif.yield %s : i4\n"), options);
    EXPECT_EQ(holds.status, Status::Pass) << solver << ": " << holds.message;
    Result differs = decideOne(
        lec("  %s = arith.ori %a, %b : i4\n  verif.yield %s : i4\n"), options);
    EXPECT_EQ(differs.status, Status::Fail)
        << solver << ": " << differs.message;
  }
}

// Examines the script without running a solver, so a change in the number or scoping of queries is
// seen even when the verdicts stay right.
TEST_F(CheckTest, ScriptUnrollsEveryStep) {
  module =
      parseSourceString<ModuleOp>(toggling(3, "0 : i8", kCounter), &context);
  ASSERT_TRUE(module);
  FailureOr<std::vector<Problem>> problems = collectProblems(*module, {});
  ASSERT_TRUE(succeeded(problems));
  std::string script;
  llvm::raw_string_ostream os(script);
  ASSERT_TRUE(succeeded(emitSMTLIB(problems->front(), {}, os)));
  // Per step: two covers and the violation, each in its own scope; one
  // fresh enable per step.
  auto count = [&](StringRef what) { return StringRef(script).count(what); };
  // Three steps times three queries, two covers and one violation, makes 9. The enable is argument
  // 1 of the circuit and is declared anew in each step, hence 3 declarations.
  EXPECT_EQ(count("(check-sat)"), 9u);
  EXPECT_EQ(count("(push 1)"), 9u);
  EXPECT_EQ(count("(declare-const in1_"), 3u);
  EXPECT_EQ(count("(set-logic QF_BV)"), 1u);
}

// Problems of one context decided on several threads at once give the
// answers they give alone.
TEST_F(CheckTest, DecidesInParallel) {
  std::string text;
  // Six bounds on both sides of the limit, so that passing and failing problems run side by side:
  // 18 and 19 pass, 20 to 23 fail.
  for (unsigned bound : {18, 19, 20, 21, 22, 23})
    text += toggling(bound, "0 : i8", kCounter);
  module = parseSourceString<ModuleOp>(text, &context);
  ASSERT_TRUE(module);
  FailureOr<std::vector<Problem>> problems = collectProblems(*module, {});
  ASSERT_TRUE(succeeded(problems));
  // Sized before the threads start, so each one writes to its own element and no lock or
  // reallocation comes into play.
  std::vector<Result> results(problems->size());
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it while the threads run; the
  // problems and results are captured by reference and outlive the threads.
  for (unsigned i = 0; i < problems->size(); ++i)
    threads.emplace_back(
        [&, i] { results[i] = decide((*problems)[i], Options()); });
  // All threads must have ended before a result is read, and before the vectors they refer to go
  // out of scope.
  for (std::thread &thread : threads)
    thread.join();
  for (unsigned i = 0; i < problems->size(); ++i) {
    unsigned bound = 18 + i;
    EXPECT_EQ(results[i].status, bound <= 19 ? Status::Pass : Status::Fail)
        << results[i].message;
    if (bound > 19) {
      // A higher bound must not move the failure: it is the first violating step that is reported,
      // the same for bounds 20 to 23.
      EXPECT_EQ(results[i].step, 19u);
    }
  }
}

TEST_F(CheckTest, TimeoutIsUnknown) {
  // That no two 32-bit factors make the largest 64-bit prime is hard for
  // bit-level solving: it takes the whole search. (The square of a 32-bit
  // prime has a factoring, which Z3 finds now and then under 0.2 s.)
  Options options;
  options.timeoutSeconds = 0.2;
  Result result =
      decideOne(formal("{}", "  %x = verif.symbolic_value : i32\n"
                             "  %y = verif.symbolic_value : i32\n"
                             "  %one = hw.constant 1 : i64\n"
                             "  %wx = arith.extui %x : i32 to i64\n"
                             "  %wy = arith.extui %y : i32 to i64\n"
                             "  %gx = arith.cmpi ugt, %wx, %one : i64\n"
                             "  %gy = arith.cmpi ugt, %wy, %one : i64\n"
                             "  verif.assume %gx : i1\n"
                             "  verif.assume %gy : i1\n"
                             "  %p = arith.muli %wx, %wy : i64\n"
                             "  %n = hw.constant 18446744073709551557 : i64\n"
                             "  %ne = arith.cmpi ne, %p, %n : i64\n"
                             "  verif.assert %ne : i1\n"),
                options);
  EXPECT_EQ(result.status, Status::Unknown) << result.message;
}

// Small random circuits over 2-bit values: the solver's answer (step and
// verdict) must match a brute-force enumeration of every run through the
// evaluator. Of the two registers, one starts free and one at a known value,
// so that some draws hold a register constant or leave one out of the
// statements' reach.
TEST_F(CheckTest, AgreesWithEnumeration) {
  // A fixed seed, so a failing round comes back on the next run. The circuit text is printed with
  // each failure.
  std::mt19937 random(12);
  // The list has 13 entries and the draw below uses that number directly, so both must change
  // together; the same holds for the ten predicates. With 2-bit operands, zero divisors and shifts
  // by 2 or 3 do occur, and solver and evaluator have to treat them alike.
  const char *ops[] = {"addi",  "subi",  "muli", "divui", "divsi",
                       "remui", "remsi", "andi", "ori",   "xori",
                       "shli",  "shrui", "shrsi"};
  const char *predicates[] = {"eq",  "ne",  "slt", "sle", "sgt",
                              "sge", "ult", "ule", "ugt", "uge"};
  constexpr unsigned kBound = 3;
  for (unsigned round = 0; round < 80; ++round) {
    // Values: %x (input), %r and %s (registers), then generated ones.
    std::string body = "^bb0(%clk: !seq.clock, %x: i2, %r: i2, %s: i2):\n";
    std::vector<std::string> values = {"%x", "%r", "%s"};
    // Draws from everything defined so far. A new name is added to the list only after its own
    // line is written, so no value can refer to itself and the circuit has no loop.
    auto pick = [&] { return values[random() % values.size()]; };
    for (unsigned i = 0; i < 4; ++i) {
      std::string name = "%v" + std::to_string(i);
      body += "  " + name + " = arith." + ops[random() % 13] + " " + pick() +
              ", " + pick() + " : i2\n";
      values.push_back(name);
    }
    body += "  %p = arith.cmpi " + std::string(predicates[random() % 10]) +
            ", " + pick() + ", " + pick() + " : i2\n";
    body += "  %q = arith.cmpi " + std::string(predicates[random() % 10]) +
            ", " + pick() + ", " + pick() + " : i2\n";
    // The assumption is written before the assertion, and the enumeration relies on that:
    // condition 0 is the assumption and condition 1 the assertion.
    body += "  verif.assume %q : i1\n";
    body += "  verif.assert %p label \"p\" : i1\n";
    body += "  verif.yield " + pick() + ", " + pick() + " : i2, i2\n";
    // The registers latch every other step with the toggling clock.
    unsigned initial = random() % 4;
    // The first register starts free and the second at the drawn value; the separator in this text
    // is also what makes `toggling` count two registers.
    std::string text =
        toggling(kBound, "unit, " + std::to_string(initial) + " : i2", body);
    Result result = decideOne(text);
    ASSERT_NE(result.status, Status::Error) << result.message << "\n" << text;

    // Enumerate the initial register and inputs of every step.
    auto *bmc = &*module->getBody()->begin();
    Block &block = bmc->getRegion(2).front();
    tosmt::CircuitError error{UnknownLoc::get(&context), ""};
    // Takes the circuit from the same block that the checker saw, with the same two initial
    // values, so that the enumeration and the solver start from identical conditions.
    FailureOr<tosmt::Circuit> circuit = tosmt::extractCircuit(
        block, tosmt::CircuitForm::BMC, error, 2,
        ArrayAttr::get(
            &context,
            {UnitAttr::get(&context),
             IntegerAttr::get(IntegerType::get(&context, 2), initial)}));
    ASSERT_TRUE(succeeded(circuit)) << error.message;
    Evaluator evaluator(*circuit);
    unsigned earliest = kBound; // none
    // Each number encodes one run in pairs of bits: the lowest pair is the free register, the
    // following ones the input at steps 0, 1 and 2. That makes 8 bits and 256 runs. The number 27,
    // binary 00 01 10 11, starts the register at 3 and feeds 2, 1 and 0.
    for (unsigned bits = 0; bits < (1u << (2 * (kBound + 1))); ++bits) {
      llvm::APInt reg(2, bits & 3), other(2, initial);
      // Stops at the earliest violation known so far, since a later one could not lower it.
      for (unsigned k = 0; k < kBound && k < earliest; ++k) {
        llvm::APInt x(2, (bits >> (2 * (k + 1))) & 3);
        // The values follow the order of the circuit's arguments: clock, input, then both
        // registers. The clock is low at even steps, as in the text from `toggling`.
        evaluator.evaluate({llvm::APInt(1, k % 2), x, reg, other});
        // Checked before the assertion, so a violation counts only if the assumption holds in that
        // step and in all steps before it.
        if (!evaluator.condition(0))
          break; // The assumption ends this run.
        if (!evaluator.condition(1)) {
          earliest = k;
          break;
        }
        if (k % 2 == 0) { // The clock rises after even steps.
          // Both next values come from the one evaluation above, so the registers update together
          // and the second does not see the new value of the first.
          reg = evaluator.next(0);
          other = evaluator.next(1);
        }
      }
    }
    // `kBound` as the minimum means that no run reached a violation within the bound. Otherwise
    // the solver must name the same step, not just some later failure.
    if (earliest == kBound) {
      EXPECT_EQ(result.status, Status::Pass) << text;
    } else {
      EXPECT_EQ(result.status, Status::Fail) << text;
      EXPECT_EQ(result.step, earliest) << text;
    }
  }
}

// Random designs over 2-bit values, decided without a bound: every proof
// must be of a design whose reachable states (enumerated through the
// evaluator) never violate the assertion, and every failure a shortest one.
// Each is decided by the default portfolio and by IC3/PDR (beside bounded
// model checking, so a failure may be either's: one not marked shortest
// must still be at or after the shortest). The same designs at depth 3 in
// the default mode: a proof there is a proof too.
TEST_F(CheckTest, ProofsAgreeWithReachableStates) {
  std::mt19937 random(7);
  unsigned proved = 0, failed = 0;
  for (unsigned round = 0; round < 60; ++round) {
    RandomDesign design(random);
    auto pick = [&] { return design.pick(); };
    unsigned initial = design.initial;
    std::string text =
        "hw.module @design {\n^bb0(%clk: !seq.clock, %x: i2):\n"
        "  %r = seq.compreg " +
        pick() + ", %clk : i2\n  %s = seq.compreg " + pick() +
        ", %clk initial " + std::to_string(initial) + " : i2\n" + design.body +
        "  %k = hw.constant " + std::to_string(random() % 4) + " : i2\n" +
        "  %q = arith.cmpi " + design.predicate() + ", " + pick() +
        ", %k : i2\n" + "  verif.assume %q : i1\n" + "  %p = arith.cmpi " +
        design.predicate() + ", " + pick() + ", " + pick() + " : i2\n" +
        "  verif.assert %p label \"p\" : i1\n}\n";
    Options options;
    options.module = "design";
    options.prove = true;
    options.timeoutSeconds = 60;
    Result unbounded = decideOne(text, options);
    options.engine = EngineChoice::PDR;
    Result pdr = decideOne(text, options);
    options.engine = EngineChoice::Auto;

    // Breadth first over (r, s) from the initial states: the depth at which
    // a state with a violating input is first met is the shortest failure.
    int shortest = -1;
    ASSERT_NO_FATAL_FAILURE(
        searchStates(initial, [&](Evaluator &evaluator, unsigned k) {
          if (!evaluator.condition(1) && shortest < 0)
            shortest = int(k);
        }));
    if (shortest < 0) {
      // Sixteen states: k-induction with distinct states closes by k 17,
      // and IC3/PDR ends on any finite design.
      EXPECT_EQ(stringifyStatus(unbounded.status), "proved")
          << unbounded.message << "\n"
          << text;
      EXPECT_EQ(stringifyStatus(pdr.status), "proved") << pdr.message << "\n"
                                                       << text;
      if (pdr.proof) {
        EXPECT_EQ(pdr.proof->engine, "pdr");
      }
      ++proved;
    } else {
      for (const Result *result : {&unbounded, &pdr}) {
        ASSERT_EQ(stringifyStatus(result->status), "fail")
            << result->message << "\n"
            << text;
        if (result->shortest) {
          EXPECT_EQ(result->step, unsigned(shortest)) << text;
        } else {
          EXPECT_GE(result->step, unsigned(shortest)) << text;
        }
      }
      ++failed;
    }

    options.prove = false;
    options.depth = 3;
    Result bounded = decideOne(text, options);
    if (shortest >= 0 && shortest < 3) {
      EXPECT_EQ(bounded.status, Status::Fail) << text;
      EXPECT_EQ(bounded.step, unsigned(shortest)) << text;
    } else if (shortest >= 0) {
      EXPECT_EQ(bounded.status, Status::Pass) << text;
    } else {
      EXPECT_TRUE(passes(bounded.status)) << text;
    }
  }
  // Both verdicts are drawn often enough to matter.
  EXPECT_GE(proved, 10u);
  EXPECT_GE(failed, 10u);
}

// Fails at step 0 (r 2, s 2, x 1, say), which every engine finds at once.
constexpr StringLiteral kFailsAtOnce = R"(
hw.module @design {
^bb0(%clk: !seq.clock, %x: i2):
  %r = seq.compreg %v0, %clk : i2
  %s = seq.compreg %v3, %clk initial 2 : i2
  %v0 = arith.ori %s, %s : i2
  %v2 = arith.addi %r, %v0 : i2
  %v3 = arith.shli %s, %v0 : i2
  %k = hw.constant 1 : i2
  %q = arith.cmpi uge, %r, %k : i2
  verif.assume %q : i1
  %p = arith.cmpi ugt, %v2, %x : i2
  verif.assert %p label "p" : i1
}
)";

// A stop may reach Z3 after it answered sat for a violation and before its
// model is read: the reading then throws half way. The stop comes from
// IC3/PDR's counterexample of the same step (the run is then IC3/PDR's
// FAIL, not a half-read trace that does not replay), or from the deadline
// with bounded model checking alone (UNKNOWN, out of time). The interleaving
// is forced: IC3/PDR posts only once Z3 has answered, and Z3's model is read
// only once the run is stopped.
TEST_F(CheckTest, StopBetweenAnswerAndModelLeavesNoHalfTrace) {
  struct StopCase {
    const char *name;
    EngineChoice engine;
    double timeoutSeconds;
    Status expected;
  };
  const StopCase cases[] = {
      {"IC3/PDR's counterexample", EngineChoice::PDR, 60, Status::Fail},
      // Time enough to prepare the design on a loaded machine: the hook
      // is only reached once Z3 has answered.
      {"the deadline", EngineChoice::BMC, 3, Status::Unknown},
  };
  for (const StopCase &c : cases) {
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    auto patience = std::chrono::seconds(30);
    Options options;
    options.module = "design";
    options.prove = true;
    options.timeoutSeconds = c.timeoutSeconds;
    options.engine = c.engine;
    options.violationAnswered = [&](llvm::function_ref<bool()> stopped) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        answered = true;
      }
      changed.notify_all();
      auto until = std::chrono::steady_clock::now() + patience;
      while (!stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The stop flag is set just before the contexts are interrupted.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    options.proofProgress = [&](StringRef, unsigned) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, patience, [&] { return answered; });
    };
    Result result = decideOne(kFailsAtOnce, options);
    EXPECT_TRUE(answered) << c.name;
    EXPECT_EQ(stringifyStatus(result.status).str(),
              stringifyStatus(c.expected).str())
        << c.name << ": " << result.message;
    if (result.status != c.expected)
      continue;
    if (c.expected == Status::Fail) {
      EXPECT_EQ(result.step, 0u);
      EXPECT_EQ(result.violated, "p");
    } else {
      EXPECT_NE(result.message.find("time limit"), std::string::npos)
          << result.message;
    }
  }
}

// A digit that counts 0..5 and wraps: 7 is never reached, but 6 and 7 are a
// counterexample to induction of any length with a repeated state, so the
// proof needs k 2 with distinct states. `%z` stays 0 and is folded.
constexpr StringLiteral kRing = R"(
hw.module @ring {
^bb0(%clk: !seq.clock, %en: i1):
  %zero = hw.constant 0 : i4
  %one = hw.constant 1 : i4
  %five = hw.constant 5 : i4
  %z = seq.compreg %z, %clk initial 0 : i4
  %at5 = arith.cmpi eq, %count, %five : i4
  %inc = arith.addi %count, %one : i4
  %wrapped = arith.select %at5, %z, %inc : i4
  %next = arith.select %en, %wrapped, %count : i4
  %count = seq.compreg %next, %clk initial 0 : i4
  %seven = hw.constant 7 : i4
  %ok = arith.cmpi ne, %count, %seven : i4
  verif.assert %ok label "not_7" : i1
}
)";

// Names one engine instead of the default choice, so that a test knows which kind of certificate
// to expect. The 60 seconds are an upper limit for slow machines, not an expected duration.
Options ringOptions(EngineChoice engine = EngineChoice::KInduction) {
  Options options;
  options.module = "ring";
  options.prove = true;
  options.timeoutSeconds = 60;
  options.engine = engine;
  return options;
}

TEST_F(CheckTest, ProofCarriesItsCertificate) {
  Result result = decideOne(kRing, ringOptions());
  ASSERT_EQ(result.status, Status::Proved) << result.message;
  ASSERT_TRUE(result.proof);
  const Certificate &proof = *result.proof;
  EXPECT_EQ(proof.engine, "kind");
  // One step is not enough, since 6 satisfies the assertion and leads to 7. With two distinct good
  // states before it the path is impossible: 5 wraps to 0, so 6 is reached from nothing but 6
  // itself when the enable is low.
  EXPECT_EQ(proof.k, 2u);
  EXPECT_TRUE(proof.simplePath);
  // Without the parser's names, registers are named by position.
  EXPECT_EQ(proof.registerNames, (std::vector<std::string>{"reg0", "reg1"}));
  // Register 0 is `%z`, listed as a constant with its value. The path list then needs register 1
  // alone, as a register that never changes cannot tell two states apart.
  ASSERT_EQ(proof.constants.size(), 1u);
  EXPECT_EQ(proof.constants[0].first, 0u);
  EXPECT_EQ(proof.pathRegisters, std::vector<unsigned>{1});

  // The readable form reads back, and checks again on its own.
  std::string text;
  // Goes through the text form on purpose: what is checked at the end is the parsed copy, so
  // anything lost in printing or parsing would make that check fail.
  llvm::raw_string_ostream os(text);
  printCertificate(os, "ring", proof);
  std::string error;
  auto read = parseCertificates(text, error);
  ASSERT_TRUE(succeeded(read)) << error;
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].first, "ring");
  EXPECT_EQ((*read)[0].second.k, 2u);
  // `decideOne` has left its module in the fixture, so the problem can be collected again from the
  // very design that was proved.
  FailureOr<std::vector<Problem>> problems =
      collectProblems(*module, ringOptions());
  ASSERT_TRUE(succeeded(problems));
  std::string why;
  EXPECT_TRUE(succeeded(checkCertificate(problems->front(), ringOptions(),
                                         (*read)[0].second, why)))
      << why;
}

// Any problem or register name reads back from the file as it was written,
// every byte value included, and the wide constants with it.
TEST(CertificateText, NamesAndConstantsReadBack) {
  std::string every;
  for (unsigned c = 0; c < 256; ++c)
    every += char(c);
  const std::string names[] = {
      "plain",       " lead",   "trail ", "a\nproblem b\nend",
      "back\\slash", "\\0A",    "#hash",  "$techmap\\f_wbm.x",
      "\\de\\",      "x\\\\\n", "\\\\0a", every};
  for (const std::string &name : names) {
    Certificate cert;
    cert.engine = "pdr";
    cert.registerNames = {name, "r"};
    cert.constants = {{1, llvm::APInt::getAllOnes(1000)}};
    cert.clauses = {{{0, 3, true, false}}};
    std::string text;
    llvm::raw_string_ostream os(text);
    printCertificate(os, name, cert);
    std::string error;
    auto read = parseCertificates(text, error);
    ASSERT_TRUE(succeeded(read)) << error << " in\n" << text;
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].first, name);
    EXPECT_EQ((*read)[0].second.registerNames, cert.registerNames);
    ASSERT_EQ((*read)[0].second.constants.size(), 1u);
    EXPECT_EQ((*read)[0].second.constants[0].second,
              llvm::APInt::getAllOnes(1000));
  }
}

// Names written before names were escaped read the same, unless a backslash
// in them comes before two hex digits or another backslash.
TEST(CertificateText, UnescapedNamesReadAsBefore) {
  std::string error;
  auto read = parseCertificates("problem top\\x y\n"
                                "register r0 $techmap\\f_wbm.q\n"
                                "end\n",
                                error);
  ASSERT_TRUE(succeeded(read)) << error;
  EXPECT_EQ((*read)[0].first, "top\\x y");
  EXPECT_EQ((*read)[0].second.registerNames,
            std::vector<std::string>{"$techmap\\f_wbm.q"});
}

// Z3 may answer "sat" to a query it was interrupted in: past the deadline
// a sound certificate is undecided, never refuted.
TEST_F(CheckTest, CertificateCheckPastTheDeadlineRefutesNothing) {
  Result result = decideOne(kRing, ringOptions());
  ASSERT_EQ(result.status, Status::Proved) << result.message;
  Options late = ringOptions();
  late.timeoutSeconds = 1e-9;
  FailureOr<std::vector<Problem>> problems = collectProblems(*module, late);
  ASSERT_TRUE(succeeded(problems));
  std::string why;
  bool undecided = false;
  EXPECT_TRUE(failed(checkCertificate(problems->front(), late, *result.proof,
                                      why, &undecided)));
  EXPECT_TRUE(undecided);
  EXPECT_TRUE(StringRef(why).starts_with("the time limit was reached")) << why;
}

// IC3/PDR's proof of the ring: an invariant over the count's bits, with the
// folded register as a constant; it reads back and checks on its own.
TEST_F(CheckTest, InvariantProofCarriesItsCertificate) {
  Options options = ringOptions(EngineChoice::PDR);
  Result result = decideOne(kRing, options);
  ASSERT_EQ(result.status, Status::Proved) << result.message;
  ASSERT_TRUE(result.proof);
  const Certificate &proof = *result.proof;
  EXPECT_EQ(proof.engine, "pdr");
  EXPECT_GT(proof.frame, 0u);
  // Without this the loops below would succeed on an empty list and say nothing about the clauses.
  ASSERT_FALSE(proof.clauses.empty());
  for (const auto &clause : proof.clauses)
    for (const Certificate::Literal &lit : clause) {
      // The clauses speak about the count only. `%z` is covered by the list of constants and does
      // not need a clause.
      EXPECT_EQ(lit.reg, 1u);
      EXPECT_FALSE(lit.symbolic);
    }
  ASSERT_EQ(proof.constants.size(), 1u);
  EXPECT_EQ(proof.constants[0].first, 0u);

  std::string text;
  llvm::raw_string_ostream os(text);
  printCertificate(os, "ring", proof);
  std::string error;
  auto read = parseCertificates(text, error);
  ASSERT_TRUE(succeeded(read)) << error;
  ASSERT_EQ(read->size(), 1u);
  // The invariant may have different clauses from run to run, so just their number is compared
  // after reading back; the check that follows tests their content.
  EXPECT_EQ((*read)[0].second.clauses.size(), proof.clauses.size());
  FailureOr<std::vector<Problem>> problems = collectProblems(*module, options);
  ASSERT_TRUE(succeeded(problems));
  std::string why;
  EXPECT_TRUE(succeeded(
      checkCertificate(problems->front(), options, (*read)[0].second, why)))
      << why;
}

// One way to damage a good certificate. `alter` changes it in place, `reason` is the text the
// refusal must contain, and `engine` selects which kind of certificate there is to damage.
struct Corruption {
  const char *name;
  std::function<void(Certificate &)> alter;
  const char *reason;
  EngineChoice engine = EngineChoice::KInduction;
};

// Needed for readable output, since a row holds a `std::function`, which has no useful printed
// form.
void PrintTo(const Corruption &c, std::ostream *os) { *os << c.name; }

class CorruptedProofs : public CheckTest,
                        public ::testing::WithParamInterface<Corruption> {};

// A proof whose certificate is altered before the check is an internal
// error, never a verdict: the check does not trust what the engine says.
TEST_P(CorruptedProofs, AreInternalErrors) {
  Options options = ringOptions(GetParam().engine);
  // Installs the change inside the normal run, so the damaged certificate goes through the same
  // self-check as a real one, and not through a separate call to `checkCertificate`.
  options.alterCertificate = GetParam().alter;
  Result result = decideOne(kRing, options);
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_NE(result.message.find("internal error"), std::string::npos)
      << result.message;
  // The general words above are shared by all rows; this part makes sure that the intended
  // obligation failed and not some other one by chance.
  EXPECT_NE(result.message.find(GetParam().reason), std::string::npos)
      << result.message;
}

// The first two rows break on concrete paths: 6 to 7 at k = 1, and 6, 6, 7 at k = 2 once states
// may repeat. In the last row bit 4 does not exist, because the count has four bits numbered 0 to
// 3.
INSTANTIATE_TEST_SUITE_P(
    Certificates, CorruptedProofs,
    ::testing::Values(
        Corruption{"k_too_small", [](Certificate &c) { c.k = 1; },
                   "step case at k = 1"},
        Corruption{"no_simple_path",
                   [](Certificate &c) { c.simplePath = false; },
                   "step case at k = 2 does not hold"},
        // The counter starts at 0 too, but changes: an unsound folding.
        Corruption{"counter_as_constant",
                   [](Certificate &c) {
                     // Register 1 is the count, and the value has its width of four bits. Since 0
                     // is its true initial value, the claim passes at the start and has to be
                     // refused because the register changes.
                     c.constants.push_back({1, llvm::APInt(4, 0)});
                     // The path list is emptied as well, so the count is not claimed to be
                     // constant and on the path at once.
                     c.pathRegisters.clear();
                   },
                   "constant registers keep their values"},
        // Distinct states over no register: the register left out matters.
        Corruption{"path_without_the_counter",
                   [](Certificate &c) { c.pathRegisters.clear(); },
                   "only the path registers reach the statements"},
        Corruption{"renamed_register",
                   [](Certificate &c) { c.registerNames[1] = "other"; },
                   "'reg1' in the design"},
        // IC3/PDR's invariants: without clauses every state is in it.
        Corruption{"invariant_without_clauses",
                   [](Certificate &c) { c.clauses.clear(); },
                   "property under the invariant", EngineChoice::PDR},
        Corruption{"invariant_counter_as_constant",
                   [](Certificate &c) {
                     // This certificate rests on clauses and not on a path, so the false constant
                     // is the only change needed.
                     c.constants.push_back({1, llvm::APInt(4, 0)});
                   },
                   "constant registers keep their values", EngineChoice::PDR},
        // With `%z` free the count can wrap to 7: no invariant of the count
        // alone is inductive then.
        Corruption{"invariant_without_the_constant",
                   [](Certificate &c) { c.constants.clear(); },
                   "invariant's induction step", EngineChoice::PDR},
        Corruption{"invariant_beyond_the_register",
                   [](Certificate &c) { c.clauses[0][0].bit = 4; },
                   "a clause names a bit that is not in the design",
                   EngineChoice::PDR}),
    [](const ::testing::TestParamInfo<Corruption> &info) {
      return std::string(info.param.name);
    });

// An inductive invariant, as IC3/PDR gives one, for the ring: `%z` is 0
// and the count is at most 5 (bit 3 clear, and not both bits 2 and 1).
// Without the first clause the invariant is not inductive, nor without the
// constant (the check runs on every register); with a clause false at the
// start it does not hold initially.
TEST_F(CheckTest, InvariantCertificates) {
  test::DiagnosticCapture diagnostics(&context);
  module = parseSourceString<ModuleOp>(kRing, &context, "input.mlir");
  ASSERT_TRUE(module);
  FailureOr<std::vector<Problem>> problems =
      collectProblems(*module, ringOptions());
  ASSERT_TRUE(succeeded(problems));
  // Written by hand, so the invariant is known exactly: the clauses admit the counts 0 to 5,
  // exclude 6 and 7 through bits 2 and 1, and exclude 8 to 15 through bit 3.
  std::string text = "problem ring\n"
                     "property assertions\n"
                     "engine pdr\n"
                     "register r0 reg0\n"
                     "register r1 reg1\n"
                     "constant r0 0\n"
                     "frame 3\n"
                     "clause r1[3]=0\n"
                     "clause r1[2]=0 r1[1]=0\n"
                     "end\n";
  // Each row replaces one piece of the text. Without the bit 3 clause 13 is allowed and steps to
  // 14, which breaks the other clause. Without the constant the count can wrap from 5 to 6 or 7.
  // With bit 0 required to be 1 the start at 0 is outside. With no clauses, 7 itself is inside.
  struct {
    const char *change;
    const char *to;
    const char *reason;
  } cases[] = {
      {"", "", ""},
      {"clause r1[3]=0\n", "", "invariant's induction step"},
      {"constant r0 0\n", "", "invariant's induction step"},
      {"clause r1[3]=0\n", "clause r1[0]=1\n", "invariant at the initial"},
      {"clause r1[3]=0\nclause r1[2]=0 r1[1]=0\n", "",
       "property under the invariant"},
  };
  for (const auto &c : cases) {
    // Each row works on its own copy, so the changes do not pile up.
    std::string altered = text;
    // The first row has nothing to replace and checks the text as it stands. For the others the
    // piece must occur in the text word for word, because replacing at a position that was not
    // found throws.
    if (*c.change)
      altered.replace(altered.find(c.change), strlen(c.change), c.to);
    std::string error, why;
    auto read = parseCertificates(altered, error);
    // The changed text still has to parse; otherwise the refusal would come from the reader and
    // not from the check being tested.
    ASSERT_TRUE(succeeded(read)) << error;
    LogicalResult checked = checkCertificate(problems->front(), ringOptions(),
                                             (*read)[0].second, why);
    // An empty reason marks the row that must be accepted. It shows that the refusals after it
    // come from the changes and not from the text they start with.
    if (!*c.reason) {
      EXPECT_TRUE(succeeded(checked)) << why;
    } else {
      EXPECT_TRUE(failed(checked)) << altered;
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

} // namespace

// What a pass rests on: nothing checked, or assumptions that no run
// satisfies from some step on (the first such step); a failure rests on a
// run that satisfies them, and a pass under satisfiable assumptions on
// nothing more. Every engine choice gives the same answer.
TEST_F(CheckTest, SaysWhenAPassChecksNothing) {
  // A counter from 0; `STATEMENTS` follow.
  std::string counter = R"(
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %c, %one : i8
  %c = seq.compreg %next, %clk initial 0 : i8
  %two = hw.constant 2 : i8
  %five = hw.constant 5 : i8
  %not2 = arith.cmpi ne, %c, %two : i8
  %not5 = arith.cmpi ne, %c, %five : i8
  %below5 = arith.cmpi ult, %c, %five : i8
)";
  struct Case {
    const char *statements;
    Status status;
    bool nothing;
    std::optional<unsigned> vacuousAt;
  } cases[] = {
      {"", Status::Pass, true, std::nullopt},
      {"  verif.assume %not2 : i1\n", Status::Pass, true, 2},
      {"  verif.assume %not2 : i1\n  verif.assert %not5 : i1\n", Status::Pass,
       false, 2},
      {"  verif.assume %not2 : i1\n  verif.cover %below5 : i1\n", Status::Pass,
       false, 2},
      {"  verif.assume %below5 : i1\n  verif.assert %not5 : i1\n", Status::Pass,
       false, 5},
      {"  verif.assume %not5 : i1\n  verif.assert %not2 : i1\n", Status::Fail,
       false, std::nullopt},
      {"  verif.assume %below5 : i1\n  verif.assert %not2 : i1\n", Status::Fail,
       false, std::nullopt},
      {"  %t = hw.constant true\n  verif.assume %t : i1\n  verif.assert %not2 "
       ": i1\n",
       Status::Fail, false, std::nullopt},
  };
  for (EngineChoice engine : {EngineChoice::BMC, EngineChoice::Auto})
    for (const Case &c : cases) {
      module = parseSourceString<ModuleOp>(
          formal("{depth = 8 : i64}", counter + c.statements), &context);
      ASSERT_TRUE(module) << c.statements;
      Options options;
      options.engine = engine;
      FailureOr<std::vector<Problem>> problems =
          collectProblems(*module, options);
      ASSERT_TRUE(succeeded(problems));
      Result result = decide(problems->front(), options);
      SCOPED_TRACE(c.statements);
      EXPECT_EQ(result.status == Status::Proved ? Status::Pass : result.status,
                c.status);
      EXPECT_EQ(result.nothingToCheck, c.nothing);
      EXPECT_EQ(result.vacuousAt, c.vacuousAt);
    }
}

// Random designs over 2-bit registers with several assertions and covers,
// decided in cover mode with --keep-going at depth 4: each cover's step, and
// each assertion's failing step, must be the first at which the reachable
// states (enumerated through the evaluator) allow it, each with a trace of
// that length; a cover proved unreachable, or an assertion proved, is one
// that no reachable state allows at any step.
TEST_F(CheckTest, CoversAndEveryFailureAgreeWithReachableStates) {
  std::mt19937 random(25);
  constexpr unsigned kDepth = 4, kEach = 3;
  unsigned reached = 0, missed = 0, failures = 0;
  for (unsigned round = 0; round < 40; ++round) {
    RandomDesign design(random);
    auto pick = [&] { return design.pick(); };
    auto compare = [&](const std::string &name) {
      return "  " + name + " = arith.cmpi " + design.predicate() + ", " +
             pick() + ", " + pick() + " : i2\n";
    };
    unsigned initial = design.initial;
    std::string text = "hw.module @design {\n^bb0(%clk: !seq.clock, %x: i2):\n"
                       "  %r = seq.compreg " +
                       pick() + ", %clk : i2\n  %s = seq.compreg " + pick() +
                       ", %clk initial " + std::to_string(initial) + " : i2\n" +
                       design.body + compare("%q") + "  verif.assume %q : i1\n";
    for (unsigned i = 0; i < kEach; ++i)
      text += compare("%a" + std::to_string(i)) + "  verif.assert %a" +
              std::to_string(i) + " label \"a" + std::to_string(i) +
              "\" : i1\n";
    for (unsigned i = 0; i < kEach; ++i)
      text += compare("%c" + std::to_string(i)) + "  verif.cover %c" +
              std::to_string(i) + " label \"c" + std::to_string(i) +
              "\" : i1\n";
    text += "}\n";
    Options options;
    options.module = "design";
    options.depth = kDepth;
    options.cover = true;
    options.keepGoing = true;
    options.timeoutSeconds = 60;
    Result result = decideOne(text, options);
    ASSERT_NE(result.status, Status::Error) << result.message << "\n" << text;
    ASSERT_EQ(result.assertions.size(), kEach) << text;
    ASSERT_EQ(result.covers.size(), kEach) << text;

    // Breadth first over (r, s): per statement (the assumption, then the
    // assertions, then the covers) the first step at which some reachable
    // state and input keeping the assumption violates or reaches it.
    std::vector<int> first(1 + 2 * kEach, -1);
    ASSERT_NO_FATAL_FAILURE(
        searchStates(initial, [&](Evaluator &evaluator, unsigned k) {
          for (unsigned i = 1; i <= 2 * kEach; ++i)
            if (first[i] < 0 && evaluator.condition(i) == (i > kEach))
              first[i] = int(k);
        }));

    bool anyFails = false;
    for (unsigned i = 0; i < kEach; ++i) {
      const AssertionResult &assertion = result.assertions[i];
      int at = first[1 + i];
      if (at >= 0 && at < int(kDepth)) {
        ASSERT_EQ(assertion.status, Status::Fail) << text;
        EXPECT_EQ(assertion.step, unsigned(at)) << text;
        EXPECT_TRUE(assertion.shortest) << text;
        EXPECT_EQ(assertion.counterexample.values.size(), unsigned(at) + 1);
        anyFails = true;
        ++failures;
      } else {
        EXPECT_TRUE(assertion.status == Status::Pass ||
                    (assertion.status == Status::Proved && at < 0))
            << stringifyStatus(assertion.status).str() << " a" << i << "\n"
            << text;
      }
      const CoverResult &cover = result.covers[i];
      at = first[1 + kEach + i];
      if (at >= 0 && at < int(kDepth)) {
        ASSERT_TRUE(cover.reached) << text;
        EXPECT_EQ(cover.step, unsigned(at)) << text;
        EXPECT_EQ(cover.trace.values.size(), unsigned(at) + 1) << text;
        ++reached;
      } else {
        EXPECT_FALSE(cover.reached) << text;
        if (cover.proof) {
          EXPECT_LT(at, 0) << "c" << i << " proved unreachable\n" << text;
        }
        anyFails = true;
        ++missed;
      }
    }
    if (anyFails) {
      EXPECT_EQ(result.status, Status::Fail) << text;
    } else {
      EXPECT_TRUE(passes(result.status)) << text;
    }
  }
  // Each outcome is drawn often enough to matter.
  EXPECT_GE(reached, 10u);
  EXPECT_GE(missed, 10u);
  EXPECT_GE(failures, 10u);
}
