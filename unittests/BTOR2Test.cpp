//===- BTOR2Test.cpp - BTOR2 models, their meaning and witnesses ----------===//
#include "btor2/BTOR2.h"
#include "check/Check.h"

#include "TestDiagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"

#include <string>

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;

namespace {

// Checks BTOR2 support from three sides: the evaluation of single operators, the solver's verdict
// on imported models, and witnesses that are read, written and replayed. `decide` is the shared
// path from text to verdict: it parses the model, builds a design from it, collects the one
// problem and hands that to the checker. It also fills the caller's `model` and `names`, which are
// needed afterwards to turn a failing trace into a witness. The operator tests use `evaluate` as
// the yardstick, first against hand-computed values and then against the solver.
class BTOR2Test : public ::testing::Test {
protected:
  /// Parses `text`, imports it and decides its design over `depth` steps.
  check::Result decide(StringRef text, unsigned depth, Model &model,
                       PortNames &names) {
    test::DiagnosticCapture diagnostics(&context);
    FailureOr<Model> parsed = parseModel(text, "model.btor2", &context);
    EXPECT_TRUE(succeeded(parsed)) << diagnostics.first();
    // `EXPECT_TRUE` records the failure but carries on, so the function must leave by itself
    // before `parsed` is dereferenced. The caller then gets a default result.
    if (failed(parsed))
      return {};
    model = std::move(*parsed);
    module = buildDesign(model, &context, {}, &names);
    check::Options options;
    options.module = "model";
    options.depth = depth;
    FailureOr<std::vector<check::Problem>> problems =
        check::collectProblems(*module, options);
    // One problem is expected even when a model has several `bad` lines, as `kWitnessModel` does.
    EXPECT_TRUE(succeeded(problems) && problems->size() == 1);
    if (failed(problems) || problems->size() != 1)
      return {};
    return check::decide(problems->front(), options);
  }

  MLIRContext context;
  OwningOpRef<ModuleOp> module;
};

APInt bits(unsigned width, uint64_t value) { return APInt(width, value); }

// The operators' own meaning, on the cases where SMT-LIB and the format
// pin down what a hardware description would leave open.
TEST(BTOR2Evaluate, EdgeCases) {
  struct Case {
    Kind kind;
    // Width of the result, which can differ from that of the arguments: 1 for the overflow checks,
    // 8 for the concatenation of two 4-bit values.
    unsigned width;
    std::vector<APInt> args;
    APInt expected;
  };
  // Read as signed 4-bit numbers, 7 stays 7, 8 is -8, 9 is -7, 14 is -2 and 15 is -1. So srem of 9
  // by 2 is -1, or 15, following the dividend's sign, while smod gives 1, following the divisor's.
  // Dividing -8 by -1 wraps back to 8, and sdivo reports it. Rotation amounts are taken modulo the
  // width: 9 is 1001, and rotating left by 5 acts as by 1, giving 0011. The 1-bit smulo overflows
  // because -1 times -1 is 1, outside the range -1 to 0.
  const Case cases[] = {
      {Kind::Udiv, 4, {bits(4, 7), bits(4, 0)}, bits(4, 15)},
      {Kind::Urem, 4, {bits(4, 7), bits(4, 0)}, bits(4, 7)},
      {Kind::Sdiv, 4, {bits(4, 7), bits(4, 0)}, bits(4, 15)},
      {Kind::Sdiv, 4, {bits(4, 9), bits(4, 0)}, bits(4, 1)},
      {Kind::Sdiv, 4, {bits(4, 8), bits(4, 15)}, bits(4, 8)},
      {Kind::Srem, 4, {bits(4, 9), bits(4, 0)}, bits(4, 9)},
      {Kind::Srem, 4, {bits(4, 9), bits(4, 2)}, bits(4, 15)},
      {Kind::Smod, 4, {bits(4, 9), bits(4, 0)}, bits(4, 9)},
      {Kind::Smod, 4, {bits(4, 9), bits(4, 2)}, bits(4, 1)},
      {Kind::Smod, 4, {bits(4, 7), bits(4, 14)}, bits(4, 15)},
      {Kind::Smod, 4, {bits(4, 9), bits(4, 14)}, bits(4, 15)},
      {Kind::Sll, 4, {bits(4, 3), bits(4, 4)}, bits(4, 0)},
      {Kind::Srl, 4, {bits(4, 8), bits(4, 9)}, bits(4, 0)},
      {Kind::Sra, 4, {bits(4, 8), bits(4, 9)}, bits(4, 15)},
      {Kind::Rol, 4, {bits(4, 9), bits(4, 5)}, bits(4, 3)},
      {Kind::Ror, 4, {bits(4, 9), bits(4, 5)}, bits(4, 12)},
      {Kind::Uaddo, 1, {bits(4, 15), bits(4, 1)}, bits(1, 1)},
      {Kind::Usubo, 1, {bits(4, 1), bits(4, 2)}, bits(1, 1)},
      {Kind::Umulo, 1, {bits(4, 4), bits(4, 4)}, bits(1, 1)},
      {Kind::Umulo, 1, {bits(4, 3), bits(4, 5)}, bits(1, 0)},
      {Kind::Saddo, 1, {bits(4, 7), bits(4, 1)}, bits(1, 1)},
      {Kind::Ssubo, 1, {bits(4, 8), bits(4, 1)}, bits(1, 1)},
      {Kind::Smulo, 1, {bits(1, 1), bits(1, 1)}, bits(1, 1)},
      {Kind::Sdivo, 1, {bits(4, 8), bits(4, 15)}, bits(1, 1)},
      {Kind::RedXor, 1, {bits(4, 7)}, bits(1, 1)},
      {Kind::Concat, 8, {bits(4, 10), bits(4, 3)}, bits(8, 0xa3)},
  };
  for (const Case &c : cases) {
    // The operand values are passed separately, so the node needs no operand references.
    Node node;
    node.kind = c.kind;
    node.width = c.width;
    EXPECT_EQ(evaluate(node, c.args), c.expected) << keyword(c.kind).str();
  }
}

/// An operator of the table below: its keyword, its kind, whether it takes
/// two operands, its result's width for operands of width `w`, and the
/// numbers after its operands.
struct Operator {
  const char *word;
  Kind kind;
  bool binary;
  unsigned (*resultWidth)(unsigned);
  // For sext and uext, `upper` is the number of added bits and must agree with `resultWidth`, as 2
  // does with `plusTwo`. For slice the two are the highest and lowest bit kept.
  unsigned upper = 0, lower = 0;
};

unsigned same(unsigned w) { return w; }
unsigned one(unsigned) { return 1; }
unsigned twice(unsigned w) { return 2 * w; }
unsigned plusTwo(unsigned w) { return w + 2; }
// Width of a slice from bit w - 1 down to bit 1. It would be 0 for w = 1, so that width needs
// another slice.
unsigned lowerPart(unsigned w) { return w - 1; }

/// A model whose bad property is `OP a b` differing, for some inputs, from
/// the operator's own evaluation, which is written out as a table of
/// constants for every pair of inputs.
std::string tableModel(const Operator &op, unsigned w) {
  unsigned rw = op.resultWidth(w);
  std::string text;
  llvm::raw_string_ostream os(text);
  // Nodes 1 to 3 are the operand, result and single-bit sorts, 4 and 5 the inputs, and 6 the
  // operator under test. Input 5 is declared for unary operators too, which keeps the numbering
  // fixed.
  os << "1 sort bitvec " << w << "\n2 sort bitvec " << rw
     << "\n3 sort bitvec 1\n4 input 1 a\n5 input 1 b\n6 " << op.word << " 2 4";
  if (op.binary)
    os << " 5";
  if (op.kind == Kind::Sext || op.kind == Kind::Uext)
    os << " " << op.upper;
  if (op.kind == Kind::Slice)
    os << " " << op.upper << " " << op.lower;
  // Node 7 is the fallback at the end of the chain of `ite` nodes. As the rows cover the inputs
  // completely, its value is never selected.
  os << "\n7 zero 2\n";
  Node node;
  node.kind = op.kind;
  node.width = rw;
  node.upper = op.upper;
  node.lower = op.lower;
  // `id` is the next free node number and `table` the latest link of the chain, which the next row
  // uses as its else branch.
  unsigned id = 8, table = 7;
  // A unary operator gets a single row for each `x`, with `y` fixed at 0. That row's `ite` tests
  // the comparison of `a` alone, so input `b` has no influence.
  for (uint64_t x = 0; x < (1u << w); ++x)
    for (uint64_t y = 0; y < (op.binary ? 1u << w : 1u); ++y) {
      SmallVector<APInt> args = {APInt(w, x)};
      if (op.binary)
        args.push_back(APInt(w, y));
      APInt expected = evaluate(node, args);
      // A row takes seven nodes. The first uses 8 and 9 for the constants, 10 to 12 for the
      // comparisons and their conjunction, 13 for the expected result and 14 for the `ite` that
      // falls back to node 7. The next row starts at 15 and falls back to 14.
      os << id << " constd 1 " << x << "\n"
         << id + 1 << " constd 1 " << y << "\n"
         << id + 2 << " eq 3 4 " << id << "\n"
         << id + 3 << " eq 3 5 " << id + 1 << "\n"
         << id + 4 << " and 3 " << id + 2 << " " << id + 3 << "\n"
         << id + 5 << " constd 2 " << expected.getZExtValue() << "\n"
         << id + 6 << " ite 2 " << (op.binary ? id + 4 : id + 2) << " "
         << id + 5 << " " << table << "\n";
      table = id + 6;
      id += 7;
    }
  // The property is bad when operator and table differ, so a pass means they agree on all inputs.
  os << id << " neq 3 6 " << table << "\n" << id + 1 << " bad " << id << "\n";
  return text;
}

// The solver decides every operator as the operators' own evaluation says,
// on every input of widths 1 to 3: the compositions of `arith` operations
// included.
TEST_F(BTOR2Test, OperatorsMeanWhatTheFormatSays) {
  const Operator operators[] = {
      {"not", Kind::Not, false, same},
      {"inc", Kind::Inc, false, same},
      {"dec", Kind::Dec, false, same},
      {"neg", Kind::Neg, false, same},
      {"redand", Kind::RedAnd, false, one},
      {"redor", Kind::RedOr, false, one},
      {"redxor", Kind::RedXor, false, one},
      {"sext", Kind::Sext, false, plusTwo, 2},
      {"uext", Kind::Uext, false, plusTwo, 2},
      {"and", Kind::And, true, same},
      {"nand", Kind::Nand, true, same},
      {"nor", Kind::Nor, true, same},
      {"or", Kind::Or, true, same},
      {"xnor", Kind::Xnor, true, same},
      {"xor", Kind::Xor, true, same},
      {"eq", Kind::Eq, true, one},
      {"neq", Kind::Neq, true, one},
      {"ugt", Kind::Ugt, true, one},
      {"ugte", Kind::Ugte, true, one},
      {"ult", Kind::Ult, true, one},
      {"ulte", Kind::Ulte, true, one},
      {"sgt", Kind::Sgt, true, one},
      {"sgte", Kind::Sgte, true, one},
      {"slt", Kind::Slt, true, one},
      {"slte", Kind::Slte, true, one},
      {"add", Kind::Add, true, same},
      {"sub", Kind::Sub, true, same},
      {"mul", Kind::Mul, true, same},
      {"udiv", Kind::Udiv, true, same},
      {"urem", Kind::Urem, true, same},
      {"sdiv", Kind::Sdiv, true, same},
      {"srem", Kind::Srem, true, same},
      {"smod", Kind::Smod, true, same},
      {"sll", Kind::Sll, true, same},
      {"srl", Kind::Srl, true, same},
      {"sra", Kind::Sra, true, same},
      {"rol", Kind::Rol, true, same},
      {"ror", Kind::Ror, true, same},
      {"uaddo", Kind::Uaddo, true, one},
      {"usubo", Kind::Usubo, true, one},
      {"umulo", Kind::Umulo, true, one},
      {"saddo", Kind::Saddo, true, one},
      {"ssubo", Kind::Ssubo, true, one},
      {"smulo", Kind::Smulo, true, one},
      {"sdivo", Kind::Sdivo, true, one},
      {"concat", Kind::Concat, true, twice},
  };
  for (unsigned w = 1; w <= 3; ++w) {
    for (const Operator &op : operators) {
      Model model;
      PortNames names;
      // The table has no state, so one step already covers all its behaviour.
      check::Result result = decide(tableModel(op, w), 1, model, names);
      // A combinational table over free states is proved as readily.
      EXPECT_TRUE(result.status == check::Status::Pass ||
                  result.status == check::Status::Proved)
          << op.word << " at width " << w << ": " << result.message;
    }
    // slice U L, from the top bit down to bit 1 (bit 0 at width 1).
    Operator slice{"slice", Kind::Slice, false, lowerPart, w - 1, 1};
    // At width 1 the slice above would run from bit 0 down to bit 1, so the whole bit is taken
    // instead.
    if (w == 1)
      slice = {"slice", Kind::Slice, false, same, 0, 0};
    Model model;
    PortNames names;
    check::Result result = decide(tableModel(slice, w), 1, model, names);
    EXPECT_TRUE(result.status == check::Status::Pass ||
                result.status == check::Status::Proved)
        << "slice at width " << w << ": " << result.message;
  }
}

// Reaches its second bad property at step 1. The constraint demands `start` = 3, `any` = 5 and
// `go` = 1 at each step, which also rules out the first property, `bad -3`, the negation of `go`.
// A minus sign inverts the bits, so `-5` is the complement of `start`: 011 becomes 100, or 4.
// `sum` starts at 0 and becomes 0 + 5 + 4 = 9, which is 1 in three bits, so node 18 holds.
const char *const kWitnessModel = R"(
1 sort bitvec 3
2 sort bitvec 1
3 input 2 go
4 state 1 any
5 state 1 start
6 constd 1 3
7 init 1 5 6
8 state 1 latch
9 zero 1
10 init 1 8 9
11 next 1 8 8
12 state 1 sum
13 init 1 12 9
14 add 1 12 4
15 add 1 14 -5
16 next 1 12 15
17 one 1
18 eq 2 12 17
19 bad -3
20 bad 18 sum_is_1
21 eq 2 5 6
22 constd 1 5
23 eq 2 4 22
24 and 2 21 23
25 and 2 24 3
26 constraint 25
)";

// `b1` counts bad properties from 0, and the leading numbers count states or inputs in the same
// way, so they are not node numbers. Step 0 lists all four states. Step 1 lists just `any` and
// `start`, which have no `next` line; `latch` and `sum` follow from the step before.
const char *const kWitness = R"(sat
b1
#0
0 101 any@0
1 011 start@0
2 000 latch@0
3 000 sum@0
@0
0 1 go@0
#1
0 101 any@1
1 011 start@1
@1
0 1 go@1
.
)";

// A witness worked out by hand reads back to the same text and replays; one
// changed value breaks a constraint, and what does not fit the model is
// refused.
TEST_F(BTOR2Test, WitnessReadsBackAndReplays) {
  FailureOr<Model> model = parseModel(kWitnessModel, "model.btor2", &context);
  ASSERT_TRUE(succeeded(model));
  std::string error;
  FailureOr<Witness> witness = readWitness(kWitness, *model, error);
  ASSERT_TRUE(succeeded(witness)) << error;
  std::string written;
  llvm::raw_string_ostream os(written);
  writeWitness(os, *model, *witness);
  // The comparison is exact, so the writer must keep the order, the names with their step suffix
  // and the closing dot.
  EXPECT_EQ(written, kWitness);
  EXPECT_TRUE(succeeded(replayWitness(*model, *witness, error))) << error;

  Witness changed = *witness;
  // Clears `go` at step 1, which node 25 requires. The message gives the constraint's node number,
  // whereas a bad property is reported by its index.
  changed.frames[1].inputs[0].second = APInt(1, 0);
  EXPECT_TRUE(failed(replayWitness(*model, changed, error)));
  EXPECT_EQ(error, "constraint 26 does not hold at step 1");
  // Starting again from the intact witness undoes the first change. Without the last frame the run
  // ends at step 0, where `sum` is still 0 and node 18 is false.
  changed = *witness;
  changed.frames.pop_back();
  EXPECT_TRUE(failed(replayWitness(*model, changed, error)));
  EXPECT_EQ(error, "bad property 1 is not true at step 0");

  // Each text is paired with its exact message, with lines counted from 1. The model has bad
  // properties 0 and 1, a single input 0 and 3-bit states, so `b2`, input 1 and the two digits
  // `11` do not fit it.
  const std::pair<const char *, const char *> refused[] = {
      {"sat\nb2\n@0\n.\n", "line 2: there is no bad property 2"},
      {"sat\nb1\n#0\n0 11 any@0\n@0\n.\n",
       "line 4: expected 3 binary digits, found '11'"},
      {"sat\nb1\n@0\n1 1\n.\n", "line 4: there is no input 1"},
      {"sat\nb1\n@1\n.\n", "line 3: input part @1 out of order"},
      {"sat\nb1\n@0\n", "line 3: the witness does not end in '.'"},
      {"unsat\n", "line 1: expected 'sat'"},
  };
  for (auto [text, message] : refused) {
    EXPECT_TRUE(failed(readWitness(text, *model, error))) << text;
    EXPECT_EQ(error, message);
  }
}

// The checker's failures, written as witnesses, read back and replay on the
// model by the operators' own evaluation.
TEST_F(BTOR2Test, CheckerWitnessesReplay) {
  // The number beside a model is its depth, which must reach the failure. In the second model
  // `count` gets to 5 at step 5 at the earliest, within the depth of 8. Rotating 101 left by 2
  // gives 110, or 6, so `below` must be 2 there. An amount of 5 would rotate equally, but the
  // constraint demands a value less than `count`.
  const std::pair<const char *, unsigned> models[] = {
      {kWitnessModel, 4},
      // A counter with an enable that must first reach 5, with a state
      // free after step 0 that must then stay below it.
      {R"(
1 sort bitvec 3
2 sort bitvec 1
3 input 2 en
4 state 1 count
5 zero 1
6 init 1 4 5
7 inc 1 4
8 ite 1 3 7 4
9 next 1 4 8
10 state 1 below
11 init 1 10 5
12 ult 2 10 4
13 constd 1 5
14 eq 2 4 13
15 implies 2 14 12
16 constraint 15
17 rol 1 4 10
18 constd 1 6
19 eq 2 17 18
20 and 2 14 19
21 bad 20
)",
       8},
  };
  for (auto [text, depth] : models) {
    Model model;
    PortNames names;
    check::Result result = decide(text, depth, model, names);
    // A fatal check, since the steps below need the trace of a failing run.
    ASSERT_EQ(result.status, check::Status::Fail) << result.message;
    std::string error;
    FailureOr<Witness> witness = witnessFromTrace(model, names, result, error);
    ASSERT_TRUE(succeeded(witness)) << error;
    // `step` counts from 0, so the frames run from 0 up to and including it. `kWitnessModel` fails
    // at step 1 and gives two frames.
    EXPECT_EQ(witness->frames.size(), result.step + 1);
    std::string written;
    llvm::raw_string_ostream os(written);
    writeWitness(os, model, *witness);
    FailureOr<Witness> read = readWitness(written, model, error);
    ASSERT_TRUE(succeeded(read)) << error << "\n" << written;
    // Replays the witness that was read back, not the one built from the trace, so an error in
    // writing or reading would show up here as well.
    EXPECT_TRUE(succeeded(replayWitness(model, *read, error))) << error << "\n"
                                                               << written;
  }
}

// A file past the size limit is refused before any line is read, at the
// line and column where it passes the limit; one at the limit is read.
TEST(BTOR2Parse, SizeLimitIsRefusedWhereItIsPassed) {
  MLIRContext context;
  std::string message;
  std::optional<FileLineColLoc> at;
  ScopedDiagnosticHandler handler(&context, [&](Diagnostic &diag) {
    message = diag.str();
    if (auto loc = dyn_cast<FileLineColLoc>(diag.getLocation()))
      at = loc;
    return success();
  });
  std::string text = "1 sort bitvec 1\n2 input 1 x\n3 bad 2\n";
  ParseLimits limits;
  limits.maxBytes = 20;
  EXPECT_TRUE(failed(parseModel(text, "big.btor2", &context, limits)));
  ASSERT_TRUE(at);
  EXPECT_EQ(at->getLine(), 2u);
  EXPECT_EQ(at->getColumn(), 5u);
  EXPECT_NE(message.find(std::to_string(text.size()) + " bytes"),
            std::string::npos)
      << message;
  limits.maxBytes = text.size();
  EXPECT_TRUE(succeeded(parseModel(text, "big.btor2", &context, limits)));
}

// The copy that diagnostics show: every byte the parser refuses as not text
// becomes '?' in place, and text, UTF-8 and blanks stay.
TEST(BTOR2Parse, PrintableTextReplacesWhatIsNotText) {
  EXPECT_EQ(printableText("1 sort bitvec 1\n\t2 inp\xc3\xbct\r\n"),
            std::nullopt);
  EXPECT_EQ(printableText(StringRef("a\0b\x1b[c\xff\xc3"
                                    "d\x7f",
                                    10)),
            std::optional<std::string>("a?b?[c??d?"));
}

} // namespace

// A fault in what Yosys wrote is placed at the Verilog source: the line's
// own src comment, else that of the nearest node joined to it (Yosys leaves
// most constants and helper states without one); the design's path is shown
// as the user named the file, and sorts join nothing.
TEST(BTOR2VerilogLocation, NearestSource) {
  const char *text = "; BTOR description generated by Yosys\n"
                     "1 sort bitvec 1\n"
                     "2 input 1 en ; /tmp/x/design.sv:1.25-1.27\n"
                     "3 const 1 z\n"
                     "4 ite 1 3 3 3\n"
                     "5 output 4 y ; /abs/path/top.sv:7.36-7.37|other.sv:1.1\n"
                     "6 state 1\n"
                     "7 init 1 6 3\n"
                     "8 zero 1\n"
                     "9 input 1 ; /lib/inc.vh:3.1-3.5\n";
  struct Case {
    unsigned line;
    const char *expected;
  } cases[] = {
      {3, "rtl/top.sv:1:25"},  // its own, under the temporary copy's name
      {6, "rtl/top.sv:7:36"},  // the first place of several
      {10, "/lib/inc.vh:3:1"}, // another file keeps its name
      {4, "rtl/top.sv:7:36"},  // through its user's user, not its sort
      {8, "rtl/top.sv:7:36"},  // an init through its value's users
      {9, ""},                 // a constant that nothing uses
      {1, ""},                 // the comment
      {0, ""},
      {99, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(orvane::btor2::verilogLocation(text, c.line, "rtl/top.sv"),
              c.expected)
        << "line " << c.line;
}
