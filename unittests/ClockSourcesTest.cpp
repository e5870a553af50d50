//===- ClockSourcesTest.cpp - Registers and statements on every clock -----===//
//
// Designs whose registers and statements sit on the design clock, on constant
// clocks, on clocks made from data signals and on chains of conversions: the
// checker's verdict and failing cycle must match a brute-force run of every
// input sequence through a reference that reads the design directly, one
// cycle at a time, without the checker's rewrite onto the design clock.
//
//===----------------------------------------------------------------------===//
#include "check/Check.h"

#include "hw/HWDialect.h"
#include "hw/HWOps.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/DenseMap.h"
#include "gtest/gtest.h"

#include <random>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;

namespace {

/// The reference: every value of a design at a cycle, computed on demand. A
/// clock's value is its level; the design clock ticks every cycle and reads
/// as level 0; any other clock ticks where its level rises.
class Reference {
public:
  Reference(Block &body, Value designClock, unsigned cycles)
      : body(body), designClock(designClock), memo(cycles) {}

  /// `inputs[k][i]` for argument i (or the i-th non-clock symbolic value of
  /// a formal test) at cycle k; `initial` for registers without an initial
  /// value, in order.
  void start(const std::vector<std::vector<uint64_t>> &in,
             const llvm::DenseMap<Operation *, uint64_t> &start) {
    inputs = &in;
    initial = &start;
    for (auto &map : memo)
      map.clear();
  }

  uint64_t value(Value v, unsigned k) {
    auto found = memo[k].find(v);
    if (found != memo[k].end())
      return found->second;
    uint64_t result = compute(v, k);
    if (auto type = dyn_cast<IntegerType>(v.getType()))
      result &= type.getWidth() >= 64 ? ~0ull : (1ull << type.getWidth()) - 1;
    memo[k][v] = result;
    return result;
  }

  bool onDesignClock(Value clock) {
    bool inverted = false;
    while (Operation *def = clock.getDefiningOp()) {
      if (auto op = dyn_cast<seq::FromClockOp>(def))
        clock = op.getInput();
      else if (auto op = dyn_cast<seq::ToClockOp>(def))
        clock = op.getInput();
      else if (auto op = dyn_cast<seq::ClockInverterOp>(def)) {
        clock = op.getInput();
        inverted = !inverted;
      } else
        break;
    }
    (void)inverted;
    return clock == designClock;
  }

  /// Whether a clock with `edge` ticks between cycles k-1 and k.
  bool ticks(Value clock, verif::ClockEdge edge, unsigned k) {
    if (onDesignClock(clock))
      return true;
    if (k == 0)
      return false;
    bool before = value(clock, k - 1), now = value(clock, k);
    switch (edge) {
    case verif::ClockEdge::PosEdge:
      return !before && now;
    case verif::ClockEdge::NegEdge:
      return before && !now;
    case verif::ClockEdge::BothEdges:
      return before != now;
    }
    return false;
  }

private:
  uint64_t compute(Value v, unsigned k) {
    if (v == designClock)
      return 0;
    if (auto arg = dyn_cast<BlockArgument>(v))
      return (*inputs)[k][arg.getArgNumber()];
    Operation *op = v.getDefiningOp();
    auto in = [&](unsigned i) { return value(op->getOperand(i), k); };
    if (auto c = dyn_cast<hw::ConstantOp>(op))
      return c.getValue().getZExtValue();
    if (auto c = dyn_cast<seq::ConstClockOp>(op))
      return c.getValue() == seq::ClockConst::High;
    if (isa<seq::ToClockOp, seq::FromClockOp>(op))
      return in(0);
    if (isa<seq::ClockInverterOp>(op))
      return !in(0);
    if (auto s = dyn_cast<verif::SymbolicValueOp>(op))
      return (*inputs)[k][symbolicIndex(s)];
    if (isa<arith::AddIOp>(op))
      return in(0) + in(1);
    if (isa<arith::XOrIOp>(op))
      return in(0) ^ in(1);
    if (isa<arith::AndIOp>(op))
      return in(0) & in(1);
    if (isa<arith::ExtUIOp, arith::TruncIOp>(op))
      return in(0);
    if (isa<arith::SelectOp>(op))
      return in(0) ? in(1) : in(2);
    if (auto cmp = dyn_cast<arith::CmpIOp>(op)) {
      switch (cmp.getPredicate()) {
      case arith::CmpIPredicate::eq:
        return in(0) == in(1);
      case arith::CmpIPredicate::ne:
        return in(0) != in(1);
      default:
        return in(0) < in(1);
      }
    }
    auto reg = cast<seq::CompRegOp>(op);
    if (k == 0)
      return reg.getInitial() ? reg.getInitial()->getZExtValue()
                              : initial->lookup(op);
    if (ticks(reg.getClk(), verif::ClockEdge::PosEdge, k))
      return value(reg.getInput(), k - 1);
    return value(reg.getResult(), k - 1);
  }

  unsigned symbolicIndex(verif::SymbolicValueOp op) {
    unsigned index = 0;
    for (Operation &other : body) {
      if (&other == op)
        return index;
      if (auto s = dyn_cast<verif::SymbolicValueOp>(other);
          s && !isa<seq::ClockType>(s.getType()))
        ++index;
    }
    return index;
  }

  Block &body;
  Value designClock;
  std::vector<llvm::DenseMap<Value, uint64_t>> memo;
  const std::vector<std::vector<uint64_t>> *inputs = nullptr;
  const llvm::DenseMap<Operation *, uint64_t> *initial = nullptr;
};

// Clocks a register may take: the design clock, constants, signals and
// chains of conversions (never the inverted design clock, an error).
const char *kRegisterClocks[] = {
    "%clk",
    "%lo",
    "%hi",
    "%lo_inv",
    "%xc",
    "%xc_inv",
    "%clk_round_trip",
    "%xc_round_trip",
    "%sc",
};
// Clock signals of statements: the design clock (inverted or not, always
// checked), constants, data signals and a register's bit.
const char *kStatementClocks[] = {"%clk_level", "%clk_inv_level", "%lo_level",
                                  "%x",         "%xc_inv_level",  "%sbit"};
const char *kEdges[] = {"posedge", "negedge", "edge"};

// The design's clocks and signals, shared by every draw. In a formal test %x
// and %y are symbolic values, fixed for the run.
constexpr StringLiteral kClocks = R"(
  %lo = seq.const_clock low
  %hi = seq.const_clock high
  %lo_inv = seq.clock_inv %lo
  %xc = seq.to_clock %x
  %xc_inv = seq.clock_inv %xc
  %clk_level = seq.from_clock %clk
  %clk_round_trip = seq.to_clock %clk_level
  %x_level = seq.from_clock %xc
  %xc_round_trip = seq.to_clock %x_level
  %clk_inv = seq.clock_inv %clk
  %clk_inv_level = seq.from_clock %clk_inv
  %lo_level = seq.from_clock %lo
  %xc_inv_level = seq.from_clock %xc_inv
  %sbit = arith.trunci %s : i2 to i1
  %sc = seq.to_clock %sbit
  %one = hw.constant 1 : i2
  %two = hw.constant 2 : i2
  %yw = arith.extui %y : i1 to i2
  %rn = arith.addi %r, %one : i2
  %sn = arith.addi %s, %yw : i2
)";

struct Draw {
  std::string text;
  bool formal;
};

Draw drawDesign(std::mt19937 &random, bool formal) {
  auto pick = [&](auto &array) {
    return array[random() % (sizeof(array) / sizeof(array[0]))];
  };
  std::string body = kClocks.str();
  std::string rInit = random() % 2 ? " initial 0" : "";
  std::string sInit = random() % 2 ? " initial 1" : "";
  // %s stays off %sc: a register clocked by its own bit is an error.
  const char *sClocks[] = {"%clk", "%lo", "%xc", "%xc_inv", "%xc_round_trip"};
  body += "  %r = seq.compreg %rn, " + std::string(pick(kRegisterClocks)) +
          rInit + " : i2\n";
  body += "  %s = seq.compreg %sn, " + std::string(pick(sClocks)) + sInit +
          " : i2\n";
  const char *predicates[] = {"ne", "eq", "ult"};
  const char *operands[] = {"%r", "%s", "%two", "%one"};
  body += "  %p = arith.cmpi " + std::string(pick(predicates)) + ", " +
          pick(operands) + ", " + pick(operands) + " : i2\n";
  switch (random() % 3) {
  case 0:
    body += "  verif.assert %p label \"p\" : i1\n";
    break;
  default:
    body += "  verif.clocked_assert %p, " + std::string(pick(kEdges)) + " " +
            pick(kStatementClocks) + " label \"p\" : i1\n";
  }
  if (random() % 3 == 0) {
    body += "  %q = arith.cmpi ne, %r, %s : i2\n";
    body += "  verif.clocked_assume %q, " + std::string(pick(kEdges)) + " " +
            pick(kStatementClocks) + " : i1\n";
  }
  if (formal)
    return {"verif.formal @t {depth = 5 : i64} {\n"
            "  %clk = verif.symbolic_value : !seq.clock\n"
            "  %x = verif.symbolic_value : i1\n"
            "  %y = verif.symbolic_value : i1\n" +
                body + "}\n",
            true};
  return {"hw.module @t {\n^bb0(%clk: !seq.clock, %x: i1, %y: i1):\n" + body +
              "}\n",
          false};
}

class ClockSourcesTest : public ::testing::Test {
protected:
  ClockSourcesTest() {
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
  }

  /// The earliest cycle below `cycles` at which the assertion can fail with
  /// every assumption kept so far, or `cycles` when it cannot.
  unsigned enumerate(Block &body, Value clock, bool formal, unsigned cycles) {
    Reference ref(body, clock, cycles);
    SmallVector<Operation *> free;
    Operation *assertion = nullptr, *assumption = nullptr;
    for (Operation &op : body) {
      if (auto reg = dyn_cast<seq::CompRegOp>(op); reg && !reg.getInitial())
        free.push_back(reg);
      if (isa<verif::AssertOp, verif::ClockedAssertOp>(op))
        assertion = &op;
      if (isa<verif::ClockedAssumeOp>(op))
        assumption = &op;
    }
    auto checkedAt = [&](Operation *op, unsigned k) {
      if (auto s = dyn_cast<verif::ClockedAssertOp>(op))
        return ref.ticks(s.getClock(), s.getEdge(), k);
      if (auto s = dyn_cast<verif::ClockedAssumeOp>(op))
        return ref.ticks(s.getClock(), s.getEdge(), k);
      return true;
    };
    unsigned inputBits = formal ? 2 : 2 * cycles;
    unsigned earliest = cycles;
    for (uint64_t bits = 0; bits < (1ull << (inputBits + 2 * free.size()));
         ++bits) {
      std::vector<std::vector<uint64_t>> inputs(cycles);
      for (unsigned k = 0; k < cycles; ++k) {
        unsigned at = formal ? 0 : 2 * k;
        // Argument 0 is the clock; %x and %y follow (symbolic index 0, 1).
        uint64_t x = (bits >> at) & 1, y = (bits >> (at + 1)) & 1;
        inputs[k] = formal ? std::vector<uint64_t>{x, y}
                           : std::vector<uint64_t>{0, x, y};
      }
      llvm::DenseMap<Operation *, uint64_t> start;
      for (auto [i, reg] : llvm::enumerate(free))
        start[reg] = (bits >> (inputBits + 2 * i)) & 3;
      ref.start(inputs, start);
      for (unsigned k = 0; k < earliest; ++k) {
        if (assumption && checkedAt(assumption, k) &&
            !ref.value(assumption->getOperand(0), k))
          break;
        if (checkedAt(assertion, k) &&
            !ref.value(assertion->getOperand(0), k)) {
          earliest = k;
          break;
        }
      }
    }
    return earliest;
  }

  MLIRContext context;
};

TEST_F(ClockSourcesTest, AgreesWithDirectRuns) {
  std::mt19937 random(7);
  constexpr unsigned kCycles = 5;
  unsigned failing = 0;
  for (unsigned round = 0; round < 300; ++round) {
    Draw draw = drawDesign(random, round % 3 == 2);
    OwningOpRef<ModuleOp> module =
        parseSourceString<ModuleOp>(draw.text, &context, "clocks.mlir");
    ASSERT_TRUE(module) << draw.text;
    Options options;
    options.depth = kCycles;
    if (!draw.formal)
      options.module = "t";
    FailureOr<std::vector<Problem>> problems =
        collectProblems(*module, options);
    ASSERT_TRUE(succeeded(problems) && problems->size() == 1) << draw.text;
    Result result = decide(problems->front(), options);
    ASSERT_NE(result.status, Status::Error) << result.message << "\n"
                                            << draw.text;

    Operation *op = &module->getBody()->front();
    Block &body = op->getRegion(0).front();
    Value clock = draw.formal ? Value(body.front().getResult(0))
                              : Value(body.getArgument(0));
    unsigned earliest = enumerate(body, clock, draw.formal, kCycles);
    if (earliest == kCycles) {
      // A proof is also a pass of the depth.
      EXPECT_TRUE(result.status == Status::Pass ||
                  result.status == Status::Proved)
          << stringifyStatus(result.status).str() << "\n"
          << draw.text;
    } else {
      ++failing;
      EXPECT_EQ(result.status, Status::Fail) << draw.text;
      EXPECT_EQ(result.step, earliest) << draw.text;
    }
  }
  // The draws must exercise both verdicts to mean anything.
  EXPECT_GT(failing, 30u);
  EXPECT_LT(failing, 270u);
}

} // namespace
