//===- ArrayCheckTest.cpp - Arrays in the evaluator and the checker -------===//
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
#include <vector>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using llvm::APInt;

namespace {

// Parses designs and keeps the parsed module alive for the test. A circuit refers to operations
// inside `module`, and each helper replaces that module, so a circuit or evaluator from an earlier
// call must not be used after the next one.
class ArrayCheckTest : public ::testing::Test {
protected:
  ArrayCheckTest() {
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
  }

  // Extracts the circuit from the first operation in the text, so the design under test has to
  // come first. The first diagnostic is added to the failure message if parsing fails.
  tosmt::Circuit parseDesign(StringRef text) {
    test::DiagnosticCapture diagnostics(&context);
    module = parseSourceString<ModuleOp>(text, &context, "input.mlir");
    EXPECT_TRUE(module) << diagnostics.first();
    tosmt::CircuitError error{UnknownLoc::get(&context), ""};
    FailureOr<tosmt::Circuit> circuit =
        tosmt::extractCircuit(module->getBody()->front().getRegion(0).front(),
                              tosmt::CircuitForm::Module, error);
    EXPECT_TRUE(succeeded(circuit)) << error.message;
    // After a failed extraction the caller gets an empty circuit, and the tests that index its
    // ports check their number first.
    return succeeded(circuit) ? *circuit : tosmt::Circuit();
  }

  // Runs the checker from text to verdict. `options` is taken by value, so naming the module here
  // leaves the caller's copy unchanged. The design must yield exactly one problem, because only
  // the first is decided.
  Result decideDesign(StringRef text, Options options) {
    module = parseSourceString<ModuleOp>(text, &context, "input.mlir");
    EXPECT_TRUE(module);
    options.module = "design";
    FailureOr<std::vector<Problem>> problems =
        collectProblems(*module, options);
    EXPECT_TRUE(succeeded(problems) && problems->size() == 1);
    return decide(problems->front(), options);
  }

  // Declared before `module` so that it is destroyed after it; the module's operations live in
  // this context.
  MLIRContext context;
  OwningOpRef<ModuleOp> module;
};

// The reference meaning of an array of `1 << indexWidth` elements.
using Words = std::vector<uint64_t>;
// Lists each element in index order, which gives equal arrays the same result however they are
// written. With two index bits, a fill of 1 and word 0 set to 2 expand to 2, 1, 1, 1.
Words expand(const ArrayContents &contents, unsigned indexWidth) {
  Words words;
  for (uint64_t i = 0; i < (uint64_t(1) << indexWidth); ++i)
    words.push_back(contents.at(i).getZExtValue());
  return words;
}

// A random array of 2-bit elements written as a fill and some words, so
// that equal arrays come in different forms.
ArrayContents randomContents(std::mt19937 &random, unsigned indexWidth) {
  ArrayContents contents{APInt(2, random() % 4), {}};
  // Ranges from no listed word to as many as the array has. Indices may repeat, in which case the
  // later value replaces the earlier one, and a listed word may equal the fill.
  unsigned listed = random() % ((1u << indexWidth) + 1);
  for (unsigned n = 0; n < listed; ++n)
    contents.words[random() % (1u << indexWidth)] = APInt(2, random() % 4);
  return contents;
}

// Every array operation on small arrays of every index width up to 3, with
// the operands in many forms, against the element-by-element meaning.
TEST_F(ArrayCheckTest, EvaluatorAgreesWithElementwiseReference) {
  std::mt19937 random(3);
  for (unsigned indexWidth = 1; indexWidth <= 3; ++indexWidth) {
    std::string type = "!hw.array<i" + std::to_string(indexWidth) + ", i2>";
    std::string idx = "i" + std::to_string(indexWidth);
    // The operations are looked up by position below, from 0 for %read to 6 for %same, so adding
    // or moving one changes those numbers.
    tosmt::Circuit circuit = parseDesign(
        "hw.module @design {\n^bb0(%a: " + type + ", %b: " + type +
        ", %i: " + idx +
        ", %v: i2, %c: i1):\n"
        "  %read = hw.array_read %a[%i] : " +
        type + "\n" + "  %write = hw.array_write %a[%i], %v : " + type + "\n" +
        "  %fill = hw.array_broadcast %v : " + type + "\n" +
        "  %eq = hw.array_eq %a, %b : " + type + "\n" +
        "  %select = arith.select %c, %a, %b : " + type + "\n" +
        "  %chain = hw.array_write %write[%i], %read : " + type + "\n" +
        "  %same = hw.array_eq %chain, %a : " + type + "\n" + "}\n");
    ASSERT_EQ(circuit.ports.size(), 5u);
    ASSERT_TRUE(circuit.ports[0].isArray());
    Block &body = *circuit.block;
    auto result = [&](unsigned n) {
      return std::next(body.begin(), n)->getResult(0);
    };
    Evaluator evaluator(circuit);
    for (unsigned round = 0; round < 200; ++round) {
      ArrayContents a = randomContents(random, indexWidth);
      // Often the same array written another way, so that equality holds.
      ArrayContents b = a;
      // Two rounds in three draw an independent array. Of the others, odd rounds spell out some of
      // the fill words, which changes the form but not the meaning, and even rounds keep an exact
      // copy.
      if (round % 3 != 0)
        b = randomContents(random, indexWidth);
      else if (round % 2)
        for (unsigned i = 0; i < (1u << indexWidth); ++i)
          if (!b.words.count(i) && random() % 2)
            b.words[i] = b.fill;
      uint64_t i = random() % (1u << indexWidth);
      APInt v(2, random() % 4), c(1, random() % 2);
      // The first list has one entry per port, so the two array ports get 2-bit placeholders
      // there. Their contents come in the second list, in port order.
      evaluator.evaluate({APInt(2, 0), APInt(2, 0), APInt(indexWidth, i), v, c},
                         {a, b});
      Words wa = expand(a, indexWidth), wb = expand(b, indexWidth);
      // The expected write is made on the expanded form, independent of how the evaluator stores
      // fills and words.
      Words written = wa;
      written[i] = v.getZExtValue();
      EXPECT_EQ(evaluator.value(result(0)).getZExtValue(), wa[i]);
      EXPECT_EQ(expand(evaluator.array(result(1)), indexWidth), written);
      EXPECT_EQ(expand(evaluator.array(result(2)), indexWidth),
                Words(1u << indexWidth, v.getZExtValue()));
      EXPECT_EQ(evaluator.value(result(3)).getBoolValue(), wa == wb);
      // Checks the comparison of contents directly too, since %eq alone would only test it through
      // the evaluator.
      EXPECT_EQ(a.sameAs(b, indexWidth), wa == wb);
      EXPECT_EQ(expand(evaluator.array(result(4)), indexWidth),
                c.getBoolValue() ? wa : wb);
      // %chain writes the word read from %a back over the one %write changed, so it equals %a for
      // any input, even though its list of words may differ.
      EXPECT_TRUE(evaluator.value(result(6)).getBoolValue());
    }
  }
}

// The words a run is shown by: those it reads, writes, or finds to differ.
TEST_F(ArrayCheckTest, NotesTheWordsARunReadsOrWrites) {
  tosmt::Circuit circuit = parseDesign(R"(
hw.module @design {
^bb0(%a: !hw.array<i3, i2>, %b: !hw.array<i3, i2>, %v: i2):
  %c1 = hw.constant 1 : i3
  %c5 = hw.constant 5 : i3
  %r = hw.array_read %a[%c1] : !hw.array<i3, i2>
  %w = hw.array_write %b[%c5], %v : !hw.array<i3, i2>
  %eq = hw.array_eq %a, %w : !hw.array<i3, i2>
})");
  Evaluator evaluator(circuit);
  std::vector<std::set<uint64_t>> words;
  // The evaluator is given the address of `words`, so the vector must outlive its use. It is reset
  // before each run to keep the words of one run out of the next.
  evaluator.recordWords(&words);
  // Different fills: the first word that neither lists shows it.
  words.assign(2, {});
  evaluator.evaluate({APInt(2, 0), APInt(2, 0), APInt(2, 3)},
                     {{APInt(2, 1), {{0, APInt(2, 2)}}}, {APInt(2, 0), {}}});
  // Word 1 of %a is read. The comparison finds word 0 different, 2 against the fill 0, and notes
  // it for both arrays.
  EXPECT_EQ(words[0], (std::set<uint64_t>{0, 1}));
  // The write puts word 5 here. The comparison is with %w, but its word 0 comes from %b and is
  // noted there.
  EXPECT_EQ(words[1], (std::set<uint64_t>{0, 5}));
  // Equal arrays: every listed word and the others as a whole.
  words.assign(2, {});
  evaluator.evaluate({APInt(2, 0), APInt(2, 0), APInt(2, 3)},
                     {{APInt(2, 1), {{5, APInt(2, 3)}}}, {APInt(2, 1), {}}});
  // Here %w has fill 1 and word 5 set to 3, just like %a, so equality rests on the whole array.
  // Word 1 appears for %a alone because of the read.
  EXPECT_EQ(words[0], (std::set<uint64_t>{1, 5, Trace::kEveryOtherWord}));
  EXPECT_EQ(words[1], (std::set<uint64_t>{5, Trace::kEveryOtherWord}));
}

// Random designs with a memory of four 2-bit words and a 2-bit register:
// bounded model checking must find the shortest failure that a breadth-first
// walk of the reachable states (through the evaluator) finds, and a proof
// may only be of a design whose reachable states never violate the
// assertion. The memory starts free or at a fill, as drawn.
TEST_F(ArrayCheckTest, AgreesWithReachableStates) {
  std::mt19937 random(5);
  const char *ops[] = {"addi", "subi", "andi", "ori", "xori", "muli"};
  const char *predicates[] = {"eq", "ne", "ult", "ule", "ugt", "uge"};
  constexpr char kType[] = "!hw.array<i2, i2>";
  unsigned proved = 0, failed = 0;
  for (unsigned round = 0; round < 60; ++round) {
    // Names of the 2-bit values an operand may be drawn from. `add` extends the list after the
    // operation's text has been made, so an operation in the body cannot use its own result.
    std::vector<std::string> values = {"%x", "%y", "%r"};
    auto pick = [&] { return values[random() % values.size()]; };
    std::string body;
    auto add = [&](const std::string &name, const std::string &op) {
      body += "  " + name + " = " + op + "\n";
      values.push_back(name);
    };
    for (unsigned i = 0; i < 3; ++i) {
      add("%v" + std::to_string(i), "arith." + std::string(ops[random() % 6]) +
                                        " " + pick() + ", " + pick() + " : i2");
      add("%m" + std::to_string(i),
          "hw.array_read %mem[" + pick() + "] : " + kType);
    }
    std::string written = "%mem";
    // The bound is drawn again on each pass, giving one or two writes. The second writes to the
    // result of the first, so when both hit the same word the later one wins.
    for (unsigned i = 0; i < 1 + random() % 2; ++i) {
      body += "  %w" + std::to_string(i) + " = hw.array_write " + written +
              "[" + pick() + "], " + pick() + " : " + kType + "\n";
      written = "%w" + std::to_string(i);
    }
    // Decides whether the memory takes the writes or keeps its contents. It is one bit wide and so
    // stays out of `values`, which holds 2-bit operands.
    body += "  %en = arith.cmpi " + std::string(predicates[random() % 6]) +
            ", " + pick() + ", " + pick() + " : i2\n";
    body +=
        "  %next = arith.select %en, " + written + ", %mem : " + kType + "\n";
    bool startsFilled = random() % 2;
    unsigned fill = random() % 4;
    std::string memInit =
        startsFilled ? " initial " + std::to_string(fill) : "";
    std::string property;
    // About a third of the properties compare the whole memory with a broadcast value, which
    // brings array equality into the proof; the others compare two 2-bit values.
    if (random() % 3 == 0) {
      body += "  %all = hw.array_broadcast " + pick() + " : " + kType + "\n";
      body += "  %p = hw.array_eq %mem, %all : " + std::string(kType) + "\n";
    } else {
      body += "  %p = arith.cmpi " + std::string(predicates[random() % 6]) +
              ", " + pick() + ", " + pick() + " : i2\n";
    }
    std::string text =
        "hw.module @design {\n^bb0(%clk: !seq.clock, %x: i2, %y: i2):\n"
        "  %mem = seq.compreg %next, %clk" +
        memInit + " : " + kType + "\n  %r = seq.compreg " + pick() +
        ", %clk initial 0 : i2\n" + body +
        "  verif.assert %p label \"p\" : i1\n}\n";

    tosmt::Circuit circuit = parseDesign(text);
    // The module declares three arguments; the current values of the two registers follow as
    // further ports, memory first.
    ASSERT_EQ(circuit.ports.size(), 5u) << text;
    // State: the four words and r, 10 bits; inputs x and y.
    auto contentsOf = [](unsigned state) {
      // Word i sits in bits 2i and 2i + 1 of a state and the register in bits 8 and 9. All four
      // words are listed, so the fill never shows.
      ArrayContents contents{APInt(2, 0), {}};
      for (unsigned i = 0; i < 4; ++i)
        contents.words[i] = APInt(2, (state >> (2 * i)) & 3);
      return contents;
    };
    Evaluator evaluator(circuit);
    // One entry for each of the 2^10 states, with -1 for those not reached yet.
    std::vector<int> depth(1024, -1);
    std::vector<unsigned> frontier;
    for (unsigned words = 0; words < 256; ++words) {
      // Multiplying by 0x55 copies the 2-bit fill into all four words: fill 2 gives 0xaa. With a
      // free start all 256 memories are initial, each with the register at its initial 0.
      if (startsFilled && words != fill * 0x55)
        continue;
      depth[words] = 0;
      frontier.push_back(words);
    }
    int shortest = -1;
    // Each pass handles the states first reached at step k, so the first violation found is at the
    // smallest possible step. The walk ends there or when no new state appears.
    for (unsigned k = 0; !frontier.empty() && shortest < 0; ++k) {
      std::vector<unsigned> next;
      for (unsigned state : frontier)
        for (unsigned in = 0; in < 16; ++in) {
          // The low two bits of `in` drive x and the high two drive y. The clock and the memory's
          // scalar entry are placeholders.
          evaluator.evaluate({APInt(1, 0), APInt(2, in & 3), APInt(2, in >> 2),
                              APInt(2, 0), APInt(2, state >> 8)},
                             {contentsOf(state)});
          if (!evaluator.condition(0) && shortest < 0)
            shortest = int(k);
          Words mem = expand(evaluator.nextArray(0), 2);
          unsigned to = unsigned(evaluator.next(1).getZExtValue()) << 8;
          for (unsigned i = 0; i < 4; ++i)
            to |= unsigned(mem[i]) << (2 * i);
          // Only a state not seen before is queued, which bounds the walk by the 1024 states.
          if (depth[to] < 0) {
            depth[to] = int(k + 1);
            next.push_back(to);
          }
        }
      frontier = std::move(next);
    }

    Options options;
    options.depth = 4;
    Result bounded = decideDesign(text, options);
    // A depth of 4 covers steps 0 to 3, so a violation first reachable at step 4 or later is
    // outside what the bounded run must find.
    if (shortest >= 0 && shortest < 4) {
      ASSERT_EQ(bounded.status, Status::Fail) << bounded.message << text;
      EXPECT_EQ(bounded.step, unsigned(shortest)) << text;
      ++failed;
    } else {
      EXPECT_TRUE(bounded.status == Status::Pass ||
                  bounded.status == Status::Proved)
          << bounded.message << text;
    }
    options.prove = true;
    options.timeoutSeconds = 20;
    Result unbounded = decideDesign(text, options);
    // With no violation reachable, an undecided result is accepted, as the run has a time limit;
    // only a false failure or an error is ruled out. Actual proofs are counted.
    if (shortest < 0) {
      EXPECT_NE(unbounded.status, Status::Fail) << text;
      EXPECT_NE(unbounded.status, Status::Error) << unbounded.message << text;
      proved += unbounded.status == Status::Proved;
    } else {
      // A reachable violation must be reported at its shortest step here, even when it lies beyond
      // the bounded depth.
      ASSERT_EQ(unbounded.status, Status::Fail) << unbounded.message << text;
      EXPECT_EQ(unbounded.step, unsigned(shortest)) << text;
    }
  }
  // Guards against a test that passes without exercising anything: the random designs must include
  // at least three proofs and three failures within the bounded depth.
  EXPECT_GE(proved, 3u);
  EXPECT_GE(failed, 3u);
}

} // namespace
