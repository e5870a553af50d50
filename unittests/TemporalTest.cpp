//===- TemporalTest.cpp - Monitors against the meaning of properties ------===//
//
// Each property of the table is lowered to its monitor, which is run on the
// evaluator, and judged directly on the same traces: every trace up to a
// length over the booleans it reads, and random longer ones. Both must name
// the same first failing cycle (for a cover, the same first match).
//
//===----------------------------------------------------------------------===//
#include "check/Evaluator.h"
#include "check/TemporalTrace.h"
#include "monitor/Monitor.h"
#include "tosmt/Circuit.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqDialect.h"
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/Parser/Parser.h"
#include "gtest/gtest.h"

#include <random>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::monitor;
using llvm::APInt;

namespace {

// These tests check a lowering by computing each answer twice. A property written as text is
// parsed, one copy of its module is lowered to a circuit with registers, and the untouched
// original is kept for direct evaluation. Both are then given the same traces, where a trace holds
// one small integer per cycle whose bits are the signal values. `SetUp` prepares both forms,
// `walk` and `runMonitor` drive the circuit cycle by cycle, and `directly` judges the complete
// trace. Any difference in the first reported cycle is a failure, and a test gives up after three
// of them.
struct TemporalCase {
  const char *name;
  /// Operations over %a, %b, %c, ending in one statement.
  const char *body;
  /// How many of %a, %b, %c the property reads.
  unsigned signals;
};

// The first cycle at which the statement fails (or a cover is reached), as
// the monitor and as the direct evaluation see it.
struct Verdicts {
  // An empty value means that the statement never failed, or the cover was never reached, within
  // the trace. It differs from cycle 0, which is a valid verdict.
  std::optional<unsigned> monitor, direct;
};

class TemporalAgreement : public ::testing::TestWithParam<TemporalCase> {
protected:
  TemporalAgreement() {
    // The dialects have to be loaded before `SetUp` parses the text, and before the lowering
    // creates operations of its own.
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
  }

  // This work is not in the constructor because the fatal assertions return from the function,
  // which a constructor does not allow.
  void SetUp() override {
    const TemporalCase &c = GetParam();
    // The clock is block argument 0 and the signals are arguments 1 to 3. All three are declared
    // even when the case reads fewer, so the argument positions are the same for every case.
    std::string text = std::string("hw.module @t {\n^bb0(%clk: !seq.clock, "
                                   "%a: i1, %b: i1, %c: i1):\n") +
                       c.body + "}\n";
    test::DiagnosticCapture diagnostics(&context);
    module = parseSourceString<ModuleOp>(text, &context, "case.mlir");
    ASSERT_TRUE(module) << diagnostics.first();
    original =
        &cast<hw::HWModuleOp>(module->getBody()->front()).getBody().front();
    // Every case ends in one assert, assume or cover. The pointer is to the original operation,
    // whose operands still name the property as it was written.
    for (Operation &op : *original)
      if (isa<verif::AssertOp, verif::AssumeOp, verif::CoverOp>(op))
        statement = &op;
    ASSERT_TRUE(statement);

    // The monitor, in a copy: the input stays as it was.
    OpBuilder builder(&context);
    builder.setInsertionPointToEnd(module->getBody());
    // The whole module operation is cloned, not just its block, so the copy has its own arguments
    // and operations. The lowering may rewrite it while `original` and `statement` stay valid for
    // `directly`.
    Operation *copy = builder.clone(*original->getParentOp());
    Block &body = copy->getRegion(0).front();
    tosmt::CircuitError error{UnknownLoc::get(&context), ""};
    // Lowering has to come before extraction, which reads the circuit from the same block.
    // Argument 0 is passed as the clock of the monitor's registers.
    FailureOr<TemporalLowering> lowering =
        lowerTemporalStatements(body, body.getArgument(0), error);
    ASSERT_TRUE(succeeded(lowering)) << error.message;
    FailureOr<tosmt::Circuit> extracted =
        tosmt::extractCircuit(body, tosmt::CircuitForm::Module, error);
    ASSERT_TRUE(succeeded(extracted)) << error.message;
    circuit = std::move(*extracted);
    // `stepMonitor` reads condition 0 and places the values of three signals, so exactly one
    // statement and three inputs are required here.
    ASSERT_EQ(circuit.statements.size(), 1u);
    ASSERT_EQ(circuit.numInputs, 3u);
  }

  // Runs the monitor along `trace` (letter k: bit i is signal i at cycle k)
  // and judges it directly.
  Verdicts judge(ArrayRef<unsigned> trace) {
    Verdicts verdicts;
    // Each trace starts from the initial register values, so nothing carries over from the trace
    // judged before.
    verdicts.monitor = runMonitor(trace, 0, registersAtStart());
    verdicts.direct = directly(trace);
    return verdicts;
  }

  // Every trace of `length` cycles over the case's signals: the monitor
  // runs once per prefix, the direct evaluation once per full trace.
  void exhaustive(unsigned length) {
    // One buffer serves the whole recursion. `walk` overwrites an entry before going deeper, so
    // the buffer holds a complete trace whenever the end is reached.
    SmallVector<unsigned> trace(length, 0);
    walk(trace, 0, registersAtStart(), std::nullopt);
  }

  // Explores the traces as a tree in which a shared prefix is simulated once. With two signals and
  // six cycles, that takes 4 + 16 + 64 + 256 + 1024 + 4096 = 5460 monitor steps for 4096 traces,
  // instead of 24576. `failed` carries the first failing cycle found on the way down.
  void walk(SmallVector<unsigned> &trace, unsigned cycle,
            SmallVector<APInt> registers, std::optional<unsigned> failed) {
    if (cycle == trace.size()) {
      std::optional<unsigned> direct = directly(trace);
      // Comparing the optionals also catches the case where only one side reports a failure.
      if (direct != failed) {
        ADD_FAILURE() << describe(trace) << ": monitor " << text(failed)
                      << ", direct " << text(direct);
        ++mismatches;
      }
      return;
    }
    unsigned letters = 1u << GetParam().signals;
    // With two signals the letters run from 0 to 3, one for each combination of values. The limit
    // on mismatches is tested at every level, so the entire recursion unwinds soon after the third
    // report.
    for (unsigned letter = 0; letter < letters && mismatches < 3; ++letter) {
      trace[cycle] = letter;
      // Each letter needs its own copy: `stepMonitor` overwrites the registers, and the sibling
      // letters have to start from the state before this cycle.
      SmallVector<APInt> next = registers;
      bool fails = stepMonitor(letter, next);
      // An earlier failure takes precedence over one in this cycle, so only the first is kept. The
      // monitor still runs on to full length, because the direct evaluation is made on complete
      // traces.
      walk(trace, cycle + 1, next,
           failed  ? failed
           : fails ? std::optional(cycle)
                   : std::nullopt);
    }
  }

  // The initial value is dereferenced, so each register of the monitor must have one. The order is
  // that of `circuit.registers`, the same order in which `stepMonitor` appends them to the ports
  // and reads their next values.
  SmallVector<APInt> registersAtStart() const {
    SmallVector<APInt> registers;
    for (const tosmt::Register &reg : circuit.registers)
      registers.push_back(*reg.initial);
    return registers;
  }

  // Evaluates one cycle; true when the statement fails (a cover: is
  // reached) there. `registers` becomes the next cycle's.
  bool stepMonitor(unsigned letter, SmallVector<APInt> &registers) {
    // The clock reads 0, then the three signals.
    SmallVector<APInt> ports;
    // Port 0 is the clock and port i is bit i - 1 of the letter. Letter 5, binary 101, gives 0, 1,
    // 0, 1: clock low, %a high, %b low, %c high.
    for (unsigned i = 0; i < 4; ++i)
      ports.emplace_back(1, i > 0 && (letter >> (i - 1) & 1));
    // The register values follow the four ports, so their position depends on the clock and all
    // three signals being there, read or not.
    ports.append(registers.begin(), registers.end());
    Evaluator evaluator(circuit);
    evaluator.evaluate(ports);
    // The registers all advance together, each from the values of the current cycle.
    SmallVector<APInt> next;
    for (unsigned i = 0; i < registers.size(); ++i)
      next.push_back(evaluator.next(i));
    registers = std::move(next);
    bool condition = evaluator.condition(0);
    // The condition has opposite meanings: a cover is reached when it is true, an assert or assume
    // fails when it is false. Turning both into one flag lets the callers look for the first true
    // cycle in either case.
    return isCover() ? condition : !condition;
  }

  // Stops at the first reported cycle, unlike `walk`, which has to go on to complete the trace.
  // The registers are taken by value, so the caller's stay as they were.
  std::optional<unsigned> runMonitor(ArrayRef<unsigned> trace, unsigned cycle,
                                     SmallVector<APInt> registers) {
    for (; cycle < trace.size(); ++cycle)
      if (stepMonitor(trace[cycle], registers))
        return cycle;
    return std::nullopt;
  }

  std::optional<unsigned> directly(ArrayRef<unsigned> trace) {
    // Answers what a signal was at a cycle. Argument numbers start with the clock, so %a is
    // argument 1 and bit 0; a cycle holding letter 2 therefore has %a low and %b high. Only
    // arguments of the original block are expected, not values of the lowered copy.
    auto value = [&](Value v, unsigned cycle) {
      auto arg = dyn_cast<BlockArgument>(v);
      EXPECT_TRUE(arg && arg.getOwner() == original);
      return bool(trace[cycle] >> (arg.getArgNumber() - 1) & 1);
    };
    Value property = statement->getOperand(0);
    // The second operand is present only for statements written with `if`. A null value stands for
    // a statement without an enable.
    Value enable =
        statement->getNumOperands() > 1 ? statement->getOperand(1) : Value();
    if (isCover())
      return firstMatch(property, enable, trace.size(), value);
    return firstFailure(property, enable, trace.size(), value);
  }

  bool isCover() const { return isa<verif::CoverOp>(statement); }

  static std::string text(std::optional<unsigned> cycle) {
    return cycle ? "cycle " + std::to_string(*cycle) : "none";
  }
  // Prints one group per cycle with %a first and only the signals the case reads. For two signals,
  // letters 1 and 2 come out as "trace 10 01".
  std::string describe(ArrayRef<unsigned> trace) const {
    std::string out = "trace";
    for (unsigned letter : trace) {
      out += ' ';
      for (unsigned i = 0; i < GetParam().signals; ++i)
        out += char('0' + (letter >> i & 1));
    }
    return out;
  }

  MLIRContext context;
  // Declared after the context so that it is destroyed first. `original` and `statement` point
  // into it and are valid only as long as it lives.
  OwningOpRef<ModuleOp> module;
  Block *original = nullptr;
  Operation *statement = nullptr;
  tosmt::Circuit circuit;
  // The fixture is constructed anew for every test, so the count starts from zero for each case.
  unsigned mismatches = 0;
};

// Six cycles mean 4^6 = 4096 traces for two signals and 8^6 = 262144 for three, so every extra
// cycle multiplies the work by four or eight.
TEST_P(TemporalAgreement, OnEveryShortTrace) { exhaustive(6); }

TEST_P(TemporalAgreement, OnRandomLongerTraces) {
  // The fixed seed gives the same traces on every run, so a reported mismatch can be reproduced.
  std::mt19937 random(7);
  for (unsigned n = 0; n < 300 && mismatches < 3; ++n) {
    // `random() % 9` is 0 to 8, which gives lengths from 8 to 16 cycles, all longer than those of
    // the exhaustive test.
    SmallVector<unsigned> trace(8 + random() % 9);
    for (unsigned &letter : trace)
      letter = random() % (1u << GetParam().signals);
    Verdicts verdicts = judge(trace);
    if (verdicts.monitor != verdicts.direct) {
      ADD_FAILURE() << describe(trace) << ": monitor " << text(verdicts.monitor)
                    << ", direct " << text(verdicts.direct);
      ++mismatches;
    }
  }
}

// When adding a case, set the signal count high enough for the last signal the body reads: a
// property over %c needs 3 even if it ignores %b. With 2, bit 2 would stay zero in every trace and
// %c would never be high.
INSTANTIATE_TEST_SUITE_P(
    Properties, TemporalAgreement,
    ::testing::Values(
        TemporalCase{"grant_window",
                     "%w = ltl.delay %b, 1, 2 : i1\n"
                     "%p = ltl.implication %a, %w : i1, !ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     2},
        TemporalCase{"weak_concat",
                     "%s = ltl.concat %a, %b : i1, i1\n"
                     "verif.assert %s : !ltl.sequence\n",
                     2},
        TemporalCase{"weak_window",
                     "%s = ltl.delay %a, 1, 3 : i1\n"
                     "verif.assert %s : !ltl.sequence\n",
                     2},
        TemporalCase{"repeat_then",
                     "%r = ltl.repeat %a, 2, 1 : i1\n"
                     "%s = ltl.concat %r, %b : !ltl.sequence, i1\n"
                     "verif.assert %s : !ltl.sequence\n",
                     2},
        TemporalCase{"repeat_of_sequence",
                     "%ab = ltl.concat %a, %b : i1, i1\n"
                     "%r = ltl.repeat %ab, 1, 2 : !ltl.sequence\n"
                     "%p = ltl.implication %r, %a : !ltl.sequence, i1\n"
                     "verif.assert %p : !ltl.property\n",
                     2},
        TemporalCase{"and_of_sequences",
                     "%x = ltl.delay %b, 1 : i1\n"
                     "%y = ltl.delay %c, 0, 2 : i1\n"
                     "%s = ltl.and %x, %y : !ltl.sequence, !ltl.sequence\n"
                     "%p = ltl.implication %a, %s : i1, !ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"or_of_sequences",
                     "%x = ltl.delay %b, 2 : i1\n"
                     "%s = ltl.or %a, %x : i1, !ltl.sequence\n"
                     "verif.assert %s : !ltl.sequence\n",
                     2},
        TemporalCase{"not_of_sequence",
                     "%d = ltl.delay %b, 1, 1 : i1\n"
                     "%s = ltl.concat %a, %d : i1, !ltl.sequence\n"
                     "%p = ltl.not %s : !ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     2},
        TemporalCase{"and_of_properties",
                     "%d = ltl.delay %b, 1 : i1\n"
                     "%i = ltl.implication %a, %d : i1, !ltl.sequence\n"
                     "%n = ltl.not %c : i1\n"
                     "%p = ltl.and %i, %n : !ltl.property, !ltl.property\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"or_of_properties",
                     "%d = ltl.delay %b, 1, 1 : i1\n"
                     "%i = ltl.implication %a, %d : i1, !ltl.sequence\n"
                     "%e = ltl.delay %c, 2 : i1\n"
                     "%p = ltl.or %i, %e : !ltl.property, !ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"nested_implication",
                     "%d = ltl.delay %c, 1 : i1\n"
                     "%i = ltl.implication %b, %d : i1, !ltl.sequence\n"
                     "%p = ltl.implication %a, %i : i1, !ltl.property\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"sequence_antecedent",
                     "%d = ltl.delay %b, 1, 1 : i1\n"
                     "%s = ltl.concat %a, %d : i1, !ltl.sequence\n"
                     "%w = ltl.delay %c, 0, 2 : i1\n"
                     "%p = ltl.implication %s, %w : !ltl.sequence, "
                     "!ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"implication_of_or",
                     "%d = ltl.delay %b, 1 : i1\n"
                     "%n = ltl.not %c : i1\n"
                     "%o = ltl.or %d, %n : !ltl.sequence, !ltl.property\n"
                     "%p = ltl.implication %a, %o : i1, !ltl.property\n"
                     "verif.assert %p : !ltl.property\n",
                     3},
        TemporalCase{"constants",
                     "%f = ltl.boolean_constant false\n"
                     "%s = ltl.concat %a, %b : i1, i1\n"
                     "%p = ltl.or %f, %s : !ltl.property, !ltl.sequence\n"
                     "verif.assert %p : !ltl.property\n",
                     2},
        TemporalCase{"enabled",
                     "%d = ltl.delay %b, 1, 1 : i1\n"
                     "%p = ltl.implication %a, %d : i1, !ltl.sequence\n"
                     "verif.assert %p if %c : !ltl.property\n",
                     3},
        TemporalCase{"assumed",
                     "%s = ltl.concat %a, %b : i1, i1\n"
                     "verif.assume %s : !ltl.sequence\n",
                     2},
        TemporalCase{"cover",
                     "%d = ltl.delay %b, 0, 1 : i1\n"
                     "%s = ltl.concat %a, %d, %a : i1, !ltl.sequence, i1\n"
                     "verif.cover %s : !ltl.sequence\n",
                     2},
        TemporalCase{"cover_enabled",
                     "%r = ltl.repeat %a, 2 : i1\n"
                     "%s = ltl.and %r, %b : !ltl.sequence, i1\n"
                     "verif.cover %s if %c : !ltl.sequence\n",
                     3},
        TemporalCase{"and_of_repeats",
                     "%r = ltl.repeat %a, 1, 2 : i1\n"
                     "%s = ltl.concat %b, %a : i1, i1\n"
                     "%x = ltl.and %r, %s : !ltl.sequence, !ltl.sequence\n"
                     "verif.assert %x : !ltl.sequence\n",
                     2}),
    [](const ::testing::TestParamInfo<TemporalCase> &info) {
      // The name becomes part of the test's name, so it has to be unique among the cases and made
      // up of letters, digits and underscores.
      return std::string(info.param.name);
    });

} // namespace
