//===- BTOR2ArrayTest.cpp - BTOR2 arrays: meaning and witnesses -----------===//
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

ArrayValue array(unsigned indexWidth, uint64_t fill,
                 std::initializer_list<std::pair<uint64_t, uint64_t>> set) {
  ArrayValue a;
  a.indexWidth = indexWidth;
  a.fill = APInt(4, fill);
  for (auto [index, value] : set)
    a.set(index, APInt(4, value));
  return a;
}

// Equality compares every element: an index that neither array names
// holds the fills, unless every index is named.
TEST(BTOR2ArrayValue, EqualityComparesEveryElement) {
  struct Case {
    ArrayValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {array(2, 0, {}), array(2, 0, {}), true},
      {array(2, 0, {{1, 5}}), array(2, 0, {{1, 5}}), true},
      {array(2, 0, {{1, 5}}), array(2, 0, {{1, 6}}), false},
      {array(2, 0, {{1, 5}}), array(2, 0, {{2, 5}}), false},
      // A write of the fill leaves the array as it was.
      {array(2, 3, {{1, 3}}), array(2, 3, {}), true},
      // Different fills agree only where every index is named.
      {array(2, 0, {{0, 7}, {1, 7}, {2, 7}}), array(2, 7, {}), false},
      {array(2, 0, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}), array(2, 7, {}), true},
      {array(1, 0, {{0, 1}}), array(1, 1, {{1, 0}}), true},
      {array(1, 0, {{0, 1}}), array(1, 1, {{1, 2}}), false},
  };
  for (auto [i, c] : llvm::enumerate(cases)) {
    EXPECT_EQ(c.a.equals(c.b), c.equal) << "case " << i;
    EXPECT_EQ(c.b.equals(c.a), c.equal) << "case " << i;
  }
}

/// A model whose bad property is `read` of a `write`, beside array
/// `eq` or `neq`, differing from a table of what the evaluator gives for
/// every input: words x0, x1 are written into a memory of zeros, then v at
/// i; word j of that is read, and it is compared with the memory before.
std::string arrayTableModel(Kind compare) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << "1 sort bitvec 1\n2 sort bitvec 2\n3 sort array 1 2\n"
        "4 sort bitvec 3\n5 input 2 x0\n6 input 2 x1\n7 input 1 i\n"
        "8 input 1 j\n9 input 2 v\n10 state 3 zeros\n11 zero 2\n"
        "12 init 3 10 11\n13 next 3 10 10\n14 zero 1\n15 one 1\n"
        "16 write 3 10 14 5\n17 write 3 16 15 6\n18 write 3 17 7 9\n"
        "19 read 2 18 8\n20 "
     << keyword(compare).str() << " 1 18 17\n21 concat 4 19 20\n";
  // Constants: 1-bit 0 and 1 at 14, 15; 2-bit k at 22 + k; 3-bit k at 26 + k.
  for (unsigned k = 0; k < 4; ++k)
    os << 22 + k << " constd 2 " << k << "\n";
  for (unsigned k = 0; k < 8; ++k)
    os << 26 + k << " constd 4 " << k << "\n";
  Node write, read, same;
  write.kind = Kind::Write;
  write.width = 2;
  write.indexWidth = 1;
  read.kind = Kind::Read;
  read.width = 2;
  same.kind = compare;
  same.width = 1;
  auto bits = [](unsigned width, uint64_t value) {
    return NodeValue{APInt(width, value), nullptr};
  };
  auto zeros = std::make_shared<ArrayValue>();
  zeros->indexWidth = 1;
  zeros->fill = APInt(2, 0);
  unsigned id = 34, table = 26;
  for (uint64_t x0 = 0; x0 < 4; ++x0)
    for (uint64_t x1 = 0; x1 < 4; ++x1)
      for (uint64_t i = 0; i < 2; ++i)
        for (uint64_t j = 0; j < 2; ++j)
          for (uint64_t v = 0; v < 4; ++v) {
            NodeValue m{APInt(), zeros};
            m = evaluateValue(write, {m, bits(1, 0), bits(2, x0)});
            m = evaluateValue(write, {m, bits(1, 1), bits(2, x1)});
            NodeValue written =
                evaluateValue(write, {m, bits(1, i), bits(2, v)});
            APInt word = evaluateValue(read, {written, bits(1, j)}).bits;
            APInt equal = evaluateValue(same, {written, m}).bits;
            uint64_t expected = word.concat(equal).getZExtValue();
            os << id << " eq 1 5 " << 22 + x0 << "\n"
               << id + 1 << " eq 1 6 " << 22 + x1 << "\n"
               << id + 2 << " eq 1 7 " << 14 + i << "\n"
               << id + 3 << " eq 1 8 " << 14 + j << "\n"
               << id + 4 << " eq 1 9 " << 22 + v << "\n"
               << id + 5 << " and 1 " << id << " " << id + 1 << "\n"
               << id + 6 << " and 1 " << id + 5 << " " << id + 2 << "\n"
               << id + 7 << " and 1 " << id + 6 << " " << id + 3 << "\n"
               << id + 8 << " and 1 " << id + 7 << " " << id + 4 << "\n"
               << id + 9 << " ite 4 " << id + 8 << " " << 26 + expected << " "
               << table << "\n";
            table = id + 9;
            id += 10;
          }
  os << id << " neq 1 21 " << table << "\n" << id + 1 << " bad " << id << "\n";
  return text;
}

// The solver decides `read` of `write` and array `eq`/`neq` as the
// evaluator says, on every input of a memory of two 2-bit words.
TEST(BTOR2ArrayEvaluate, OperatorsMeanWhatTheEvaluatorSays) {
  for (Kind compare : {Kind::Eq, Kind::Neq}) {
    MLIRContext context;
    test::DiagnosticCapture diagnostics(&context);
    FailureOr<Model> model =
        parseModel(arrayTableModel(compare), "model.btor2", &context);
    ASSERT_TRUE(succeeded(model)) << diagnostics.first();
    OwningOpRef<ModuleOp> module = buildDesign(*model, &context);
    check::Options options;
    options.module = "model";
    options.depth = 1;
    FailureOr<std::vector<check::Problem>> problems =
        check::collectProblems(*module, options);
    ASSERT_TRUE(succeeded(problems) && problems->size() == 1);
    check::Result result = check::decide(problems->front(), options);
    EXPECT_TRUE(result.status == check::Status::Pass ||
                result.status == check::Status::Proved)
        << keyword(compare).str() << ": " << result.message << " "
        << result.violated;
  }
}

// A memory of four 4-bit words, written where `we` is set: the bad property
// reads 5 at `addr`. The memory starts at 0 (`init` by an element value),
// so 5 must first be written; a second memory, without init, starts with
// free contents, and its bad property needs one of them to be 9; `same`
// compares the memory with itself written back unchanged.
constexpr const char *kMemoryModel = R"(1 sort bitvec 1
2 sort bitvec 2
3 sort bitvec 4
4 sort array 2 3
5 input 1 we
6 input 2 addr
7 input 3 data
8 state 4 mem
9 zero 3
10 init 4 8 9
11 write 4 8 6 7
12 ite 4 5 11 8
13 next 4 8 12
14 read 3 8 6
15 constd 3 5
16 eq 1 14 15
17 bad 16 five
18 state 4 rom
19 read 3 18 6
20 constd 3 9
21 eq 1 19 20
22 next 4 18 18
23 bad 21 nine
24 write 4 8 6 14
25 neq 1 24 8
26 bad 25 same
)";

struct WitnessCase {
  const char *witness;
  /// Empty when the witness replays; otherwise the replay's error.
  const char *error;
};

// Witnesses worked out by hand: each reads back to the same text, and
// replays or fails as the model says. Elements not given hold 0.
TEST(BTOR2ArrayWitness, HandWorkedWitnessesReplay) {
  MLIRContext context;
  test::DiagnosticCapture diagnostics(&context);
  FailureOr<Model> model = parseModel(kMemoryModel, "memory.btor2", &context);
  ASSERT_TRUE(succeeded(model)) << diagnostics.first();
  const WitnessCase cases[] = {
      // 5 written at 1 at step 0, read at step 1.
      {"sat\nb0\n#0\n@0\n0 1 we@0\n1 01 addr@0\n2 0101 data@0\n@1\n0 0 we@1\n"
       "1 01 addr@1\n2 0000 data@1\n.\n",
       ""},
      // Written elsewhere: the word read is still 0.
      {"sat\nb0\n#0\n@0\n0 1 we@0\n1 10 addr@0\n2 0101 data@0\n@1\n0 0 we@1\n"
       "1 01 addr@1\n2 0000 data@1\n.\n",
       "bad property 0 is not true at step 1"},
      // The free memory's word 3 is 9 at step 0 and keeps it.
      {"sat\nb1\n#0\n1 [11] 1001 rom@0\n@0\n0 0 we@0\n1 00 addr@0\n"
       "2 0000 data@0\n@1\n0 0 we@1\n1 11 addr@1\n2 0000 data@1\n.\n",
       ""},
      // Without that element the word is 0.
      {"sat\nb1\n#0\n@0\n0 0 we@0\n1 11 addr@0\n2 0000 data@0\n.\n",
       "bad property 1 is not true at step 0"},
      // The initialised memory cannot start otherwise.
      {"sat\nb0\n#0\n0 [01] 0101 mem@0\n@0\n0 0 we@0\n1 01 addr@0\n"
       "2 0000 data@0\n.\n",
       "element 1 of state 0 differs from its initial value at step 0"},
      // Writing back what was read changes nothing.
      {"sat\nb2\n#0\n@0\n0 0 we@0\n1 10 addr@0\n2 0000 data@0\n.\n",
       "bad property 2 is not true at step 0"},
  };
  for (auto [i, c] : llvm::enumerate(cases)) {
    std::string error;
    FailureOr<Witness> witness = readWitness(c.witness, *model, error);
    ASSERT_TRUE(succeeded(witness)) << "case " << i << ": " << error;
    std::string written;
    llvm::raw_string_ostream os(written);
    writeWitness(os, *model, *witness);
    EXPECT_EQ(written, c.witness) << "case " << i;
    error.clear();
    bool replayed = succeeded(replayWitness(*model, *witness, error));
    EXPECT_EQ(replayed, !*c.error) << "case " << i << ": " << error;
    EXPECT_EQ(error, c.error) << "case " << i;
  }

  const std::pair<const char *, const char *> refused[] = {
      {"sat\nb0\n@0\n1 [1] 01\n.\n",
       "line 4: input 1 is not an array: it takes no index"},
      {"sat\nb0\n#0\n0 0101\n.\n",
       "line 4: state 0 is an array: expected '[INDEX] VALUE'"},
      {"sat\nb0\n#0\n0 [1] 0101\n.\n",
       "line 4: expected 2 binary digits of index, found '1'"},
      {"sat\nb0\n#0\n0 [01] 101\n.\n",
       "line 4: expected 4 binary digits, found '101'"},
      {"sat\nb0\n#0\n0 [01 0101\n.\n",
       "line 4: expected '[INDEX]', found '[01'"},
  };
  for (auto [text, message] : refused) {
    std::string error;
    EXPECT_TRUE(failed(readWitness(text, *model, error))) << text;
    EXPECT_EQ(error, message);
  }
}

// The checker's failures on array models, written as witnesses, read back
// and replay on the model by the operators' own evaluation: arrays compared
// whole among them, where the words that the trace does not name one by one
// decide.
TEST(BTOR2ArrayWitness, CheckerWitnessesReplay) {
  const char *models[] = {
      kMemoryModel,
      // Two free memories that differ somewhere; neither is read.
      R"(1 sort bitvec 1
2 sort bitvec 3
3 sort bitvec 2
4 sort array 2 3
5 state 4 a
6 state 4 b
7 next 4 5 5
8 next 4 6 6
9 neq 1 5 6
10 bad 9 differ
)",
      // An array input written into a memory that starts as a copy of a
      // free one (an init by an array): they differ after a write that
      // changes a word, which the input and a free state decide.
      R"(1 sort bitvec 1
2 sort bitvec 2
3 sort bitvec 4
4 sort array 2 3
5 input 4 port
6 input 2 at
7 state 4 original
8 next 4 7 7
9 state 4 copy
10 init 4 9 7
11 read 3 5 6
12 write 4 9 6 11
13 next 4 9 12
14 state 4 noise
15 read 3 14 6
16 eq 1 11 15
17 constraint 16
18 neq 1 9 7
19 bad 18 changed
)",
  };
  for (auto [i, text] : llvm::enumerate(models)) {
    MLIRContext context;
    test::DiagnosticCapture diagnostics(&context);
    FailureOr<Model> model = parseModel(text, "model.btor2", &context);
    ASSERT_TRUE(succeeded(model)) << diagnostics.first();
    PortNames names;
    OwningOpRef<ModuleOp> module = buildDesign(*model, &context, {}, &names);
    check::Options options;
    options.module = "model";
    options.depth = 4;
    FailureOr<std::vector<check::Problem>> problems =
        check::collectProblems(*module, options);
    ASSERT_TRUE(succeeded(problems) && problems->size() == 1);
    check::Result result = check::decide(problems->front(), options);
    ASSERT_EQ(result.status, check::Status::Fail)
        << "model " << i << ": " << result.message;
    std::string error;
    FailureOr<Witness> witness = witnessFromTrace(*model, names, result, error);
    ASSERT_TRUE(succeeded(witness)) << "model " << i << ": " << error;
    std::string written;
    llvm::raw_string_ostream os(written);
    writeWitness(os, *model, *witness);
    FailureOr<Witness> read = readWitness(written, *model, error);
    ASSERT_TRUE(succeeded(read)) << error << "\n" << written;
    EXPECT_TRUE(succeeded(replayWitness(*model, *read, error)))
        << "model " << i << ": " << error << "\n"
        << written;
  }
}

// Words that a trace does not name one by one (`NAME[*]`) are written one by
// one for a small memory; for a large one as one index that no port of that
// index width names. Either way two arrays that differ only there still
// differ in the witness, read back with every other word 0.
TEST(BTOR2ArrayWitness, OtherWordsKeepArraysApart) {
  struct Case {
    unsigned indexWidth;
    /// Element lines per array: every index, or the named ones and one.
    size_t linesPerArray;
  };
  for (Case c : {Case{2, 4}, Case{13, 3}}) {
    MLIRContext context;
    std::string text = "1 sort bitvec 1\n2 sort bitvec 2\n3 sort bitvec " +
                       std::to_string(c.indexWidth) +
                       "\n4 sort array 3 2\n5 state 4 a\n6 state 4 b\n"
                       "7 input 3 at\n8 read 2 5 7\n9 read 2 6 7\n"
                       "10 eq 1 8 9\n11 neq 1 5 6\n12 and 1 10 11\n"
                       "13 bad 12 apart\n";
    FailureOr<Model> model = parseModel(text, "model.btor2", &context);
    ASSERT_TRUE(succeeded(model));
    PortNames names;
    OwningOpRef<ModuleOp> module = buildDesign(*model, &context, {}, &names);
    check::Result result;
    result.status = check::Status::Fail;
    result.violated = "apart";
    using check::SignalKind;
    unsigned w = c.indexWidth;
    // a and b agree at 0, the index read, and at 1; elsewhere a is 3, b 0.
    constexpr uint64_t kOthers = check::Trace::kEveryOtherWord;
    auto word = [&](const char *name, uint64_t index) {
      return check::Signal{name, 2, SignalKind::Register, w, index};
    };
    result.counterexample.signals = {
        {"at", w, SignalKind::Input}, word("a[0]", 0), word("a[1]", 1),
        word("a[*]", kOthers),        word("b[0]", 0), word("b[1]", 1),
        word("b[*]", kOthers)};
    result.counterexample.values = {{APInt(w, 0), APInt(2, 1), APInt(2, 2),
                                     APInt(2, 3), APInt(2, 1), APInt(2, 2),
                                     APInt(2, 0)}};
    std::string error;
    FailureOr<Witness> witness = witnessFromTrace(*model, names, result, error);
    ASSERT_TRUE(succeeded(witness)) << error;
    const auto &elements = witness->frames[0].stateElements;
    EXPECT_EQ(elements.size(), 2 * c.linesPerArray) << "width " << w;
    // The first word past the named ones holds the others' values.
    for (unsigned array = 0; array < 2; ++array) {
      const auto &third = elements[array * c.linesPerArray + 2];
      EXPECT_EQ(third.index, APInt(w, 2));
      EXPECT_EQ(third.value, APInt(2, array ? 0 : 3));
    }
    EXPECT_TRUE(succeeded(replayWitness(*model, *witness, error)))
        << "width " << w << ": " << error;
  }
}

} // namespace
