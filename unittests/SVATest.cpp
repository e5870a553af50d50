//===- SVATest.cpp - Concurrent assertions read from SystemVerilog --------===//
//
// The parser on a table of properties and refusals; the scan of whole files
// (statements found where they stand, refusals at their line, lines kept);
// the built statements' monitors against a direct reading of the
// properties' meaning, `disable iff` and `##0` included, on every short
// trace; and whole files through Yosys and the checker against known
// answers.
//
//===----------------------------------------------------------------------===//
#include "frontend/SVA.h"
#include "btor2/BTOR2.h"
#include "check/Check.h"
#include "check/Evaluator.h"
#include "monitor/Monitor.h"
#include "tosmt/Circuit.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqDialect.h"
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"

#include <cmath>
#include <optional>
#include <random>

using namespace mlir;
using namespace orvane;
using namespace orvane::frontend::sva;
using llvm::APInt;

namespace {

//===----------------------------------------------------------------------===//
// The parser
//===----------------------------------------------------------------------===//

struct ParseCase {
  // The bare property, without the assert property and the parentheses around it.
  const char *text;
  /// The tree as `print` writes it, or `error: ...`, a part of the message.
  const char *expected;
  /// The leaves' text, joined by `|`, when checked.
  const char *leaves = nullptr;
};

// Has no state of its own; it ties the table below to the test.
class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// Runs one row. The prefix "error: " tells a row that must be refused from one whose tree is
// compared in full.
TEST_P(ParseTable, Reads) {
  const ParseCase &c = GetParam();
  std::unique_ptr<Node> node;
  std::vector<std::string> leaves;
  std::string error;
  bool ok = parseProperty(c.text, node, leaves, error);
  std::string expected = c.expected;
  if (expected.rfind("error: ", 0) == 0) {
    // The tree is printed just when the expectation fails, that is when parsing succeeded, so a
    // refused property's node is not dereferenced.
    EXPECT_FALSE(ok) << print(*node);
    EXPECT_NE(error.find(expected.substr(7)), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(print(*node), expected);
  // Without a leaves text the row checks the shape of the tree alone.
  if (c.leaves) {
    std::string joined;
    for (const std::string &leaf : leaves)
      joined += (joined.empty() ? "" : "|") + leaf;
    EXPECT_EQ(joined, c.leaves);
  }
}

// In the printed trees b0, b1 and so on are the leaves, numbered from the left. The brackets show
// the binding: repetition is tightest, then ##, then and, then or, and the implication is loosest
// and groups to the right. So "a ##1 b and c ##2 d or e" is an or of an and of two delays. Where
// an operand is a property and not a sequence, the tree says pand and por.
const ParseCase parseCases[] = {
    {"req |-> ##[1:3] gnt", "(b0 |-> (##[1:3] b1))", "req|gnt"},
    {"a ##1 b |=> c", "((b0 ##[1] b1) |=> b2)"},
    {"a |-> b |-> c", "(b0 |-> (b1 |-> b2))"},
    {"a or b |-> c and d", "((b0 or b1) |-> (b2 and b3))"},
    {"a ##1 b and c ##2 d or e", "(((b0 ##[1] b1) and (b2 ##[2] b3)) or b4)"},
    {"(a ##2 b)[*2:3] ##[0:1] c", "(((b0 ##[2] b1)[*2:3]) ##[0:1] b2)"},
    {"##2 a ##1 b[*3]", "(##[2] (b0 ##[1] (b1[*3])))"},
    {"a ##0 b", "(b0 ##[0] b1)"},
    {"##(2) a", "(##[2] b0)"},
    {"(a |-> b) and (c |=> d)", "((b0 |-> b1) pand (b2 |=> b3))"},
    {"(a |-> b) or c", "((b0 |-> b1) por b2)"},
    // Verilog stays whole: parentheses, $past, ranges, concatenations.
    {"(x == 2'd1) && $past(y, 2) |-> ##1 (z[3:0] != {a, b})",
     "(b0 |-> (##[1] b1))",
     "( x == 2'd1 ) && $past ( y , 2 )|"
     "( z [ 3 : 0 ] != { a , b } )"},
    {"((a)) ##1 (b || c) && d", "(b0 ##[1] b1)", "( ( a ) )|( b || c ) && d"},
    {"a -> b", "b0", "a -> b"},
    // Refused by name.
    {"s_eventually a",
     "error: a liveness assertion (s_eventually) is not supported"},
    {"a |-> eventually b", "error: `eventually` is not supported"},
    {"a throughout b ##1 c", "error: `throughout` is not supported"},
    {"(a ##1 b) within c", "error: `within` is not supported"},
    {"(a ##1 b) intersect c", "error: `intersect` is not supported"},
    {"first_match(a ##[1:2] b)", "error: `first_match` is not supported"},
    {"not a ##1 b and c", "((not (b0 ##[1] b1)) pand b2)"},
    {"a |-> not not b", "error: `not` of a property"},
    {"not (a |-> b)", "error: `not` of a property"},
    {"a not b", "error: unexpected `not`"},
    {"a until b", "error: `until` is not supported"},
    {"a |-> b[->2]", "error: `[->` is not supported"},
    {"a |-> b[=2]", "error: `[=` is not supported"},
    {"a |-> s.triggered", "error: `.triggered` is not supported"},
    {"a ##[1:$] b", "error: unbounded"},
    {"a ##[*] b", "error: unbounded"},
    {"a[*1:$] ##1 b", "error: unbounded"},
    {"a[*]", "error: unbounded"},
    {"a[+] ##1 b", "error: `[+]`"},
    {"a[*0:2] ##1 b", "error: empty repetition"},
    {"(a, x = 1) ##1 b", "error: local variables"},
    {"@(posedge clk) a", "error: a clock inside a property"},
    {"a ##1 @(posedge clk) b", "error: a clock inside a property"},
    {"a |-> disable iff (r) b", "error: `disable iff` is only supported"},
    // Malformed.
    {"(a |-> b) ##1 c", "error: a property cannot be concatenated"},
    {"(a |-> b) |-> c", "error: the left of an implication"},
    {"(a |-> b)[*2]", "error: a property cannot be repeated"},
    {"a && (b ##1 c)", "error: inside a Verilog expression"},
    {"(b ##1 c) && a", "error: inside a Verilog expression"},
    {"a ##[3:1] b", "error: a range whose end is before its start"},
    {"a ##N b", "error: expected a decimal number of cycles, found `N`"},
    {"a ##1", "error: expected a sequence"},
    {"(a ##1 b", "error: unbalanced"},
    {"a |->", "error: expected a sequence"},
};

// The rows have no names, so gtest numbers them by their place in the table.
INSTANTIATE_TEST_SUITE_P(SVA, ParseTable, ::testing::ValuesIn(parseCases));

TEST(SVAParse, ErrorsCarryTheirLineAndColumn) {
  std::unique_ptr<Node> node;
  std::vector<std::string> leaves;
  std::string error;
  // In the second line b is at column 3 and the refused word begins at column 5; lines and columns
  // both count from 1.
  EXPECT_FALSE(parseProperty("a |->\n  b throughout c", node, leaves, error));
  EXPECT_EQ(error.rfind("2:5: ", 0), 0u) << error;
}

//===----------------------------------------------------------------------===//
// Whole files
//===----------------------------------------------------------------------===//

std::string describe(const Statement &s) {
  // Indexed by the value of StatementKind, so the words must stand in the order of its
  // enumerators.
  static const char *const kinds[] = {"assert", "assume", "cover"};
  std::string out = std::string(kinds[int(s.kind)]) + " " + s.module + ":" +
                    std::to_string(s.line);
  if (!s.label.empty())
    out += " " + s.label;
  out +=
      std::string(" @") + (s.edge == Edge::Posedge ? "pos " : "neg ") + s.clock;
  // Tells that there is a disable condition but not which one, so a row of the table cannot tell a
  // default condition from an explicit one.
  if (!s.disable.empty())
    out += " disable";
  out += " " + print(*s.property) + " [";
  // The leaves appear as the reader's tokens with single blanks between them, for example "! ( req
  // && rst )".
  for (size_t k = 0; k < s.leafText.size(); ++k)
    out += (k ? "|" : "") + s.leafText[k];
  return out + "]";
}

struct SourceCase {
  // Becomes the end of the test's name, so it must be a valid identifier and unique within the
  // table.
  const char *name;
  const char *source;
  /// One `describe` per statement, joined by newlines; or `error: L:C: ...`
  /// with a part of the message.
  const char *expected;
};

// Like ParseTable, but for whole files.
class SourceTable : public ::testing::TestWithParam<SourceCase> {};

// Reads one source and compares either all its statements, as describe writes them, or the place
// and a part of the refusal.
TEST_P(SourceTable, Reads) {
  const SourceCase &c = GetParam();
  Source source;
  std::string error;
  bool ok = readSource(c.source, "t.sv", source, error);
  std::string expected = c.expected;
  if (expected.rfind("error: ", 0) == 0) {
    ASSERT_FALSE(ok);
    std::string want = expected.substr(7);
    // Splits the expectation at the first colon followed by a blank. For "2:3: sequences with
    // arguments" the part before is the place "2:3", so the error must open with "t.sv:2:3: ",
    // while the rest may stand anywhere in it.
    size_t colon = want.find(": ");
    EXPECT_EQ(error.rfind("t.sv:" + want.substr(0, colon) + ": ", 0), 0u)
        << error;
    EXPECT_NE(error.find(want.substr(colon + 2)), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  std::string got;
  for (const Statement &s : source.statements)
    got += (got.empty() ? "" : "\n") + describe(s);
  EXPECT_EQ(got, expected);
  // Every line stays where it was.
  EXPECT_EQ(std::count(source.text.begin(), source.text.end(), '\n'),
            std::count(c.source, c.source + strlen(c.source), '\n'));
}

const SourceCase sourceCases[] = {
    {"ModuleLevel",
     "module arb(input clk, rst, req, output gnt);\n"
     "  grant: assert property (@(posedge clk) disable iff (rst)\n"
     "                         req |-> ##[1:3] gnt);\n"
     "  assume property (@(negedge clk) !(req && rst));\n"
     "  cover property (@(posedge clk) req ##1 gnt) else $error(\"no\");\n"
     "endmodule\n",
     "assert arb:2 grant @pos clk disable (b0 |-> (##[1:3] b1)) [req|gnt]\n"
     "assume arb:4 @neg clk b0 [! ( req && rst )]\n"
     "cover arb:5 @pos clk (b0 ##[1] b1) [req|gnt]"},
    {"Defaults",
     "module m(input clk, input r, input a, input b);\n"
     "  default clocking cb @(posedge clk); endclocking\n"
     "  default disable iff (r);\n"
     "  assert property (a |=> b);\n"
     "  assert property (@(negedge clk) disable iff (a) b);\n"
     "endmodule\n",
     "assert m:4 @pos clk disable (b0 |=> b1) [a|b]\n"
     "assert m:5 @neg clk disable b0 [b]"},
    {"InAlwaysBlocks",
     "module m(input clk, input a, input b);\n"
     "  always @(posedge clk) assert property (a);\n"
     "  always @(negedge clk) begin : blk\n"
     "    b <= a;\n"
     "    held: cover property (a ##1 b);\n"
     "    assert (a); // immediate: Yosys's\n"
     "  end\n"
     "  always_ff @(posedge clk) begin\n"
     "    if (a) b <= 1; else b <= 0;\n"
     "    assert property (@(negedge clk) b);\n"
     "  end\n"
     "endmodule\n",
     "assert m:2 @pos clk b0 [a]\n"
     "cover m:5 held @neg clk (b0 ##[1] b1) [a|b]\n"
     "assert m:10 @neg clk b0 [b]"},
    {"NamedDeclarations",
     "module m(input clk, rst, a, b, c);\n"
     "  sequence s_ab; a ##1 b; endsequence\n"
     "  property p; @(posedge clk) disable iff (rst) s_ab |=> c;\n"
     "  endproperty : p\n"
     "  assert property (p);\n"
     "  cover property (@(posedge clk) s_ab ##1 s_ab);\n"
     "  assert property (@(posedge clk) q);\n"
     "  property q; s_ab or c; endproperty\n"
     "endmodule\n",
     "assert m:5 @pos clk disable ((b0 ##[1] b1) |=> b2) [a|b|c]\n"
     "cover m:6 @pos clk ((b0 ##[1] b1) ##[1] (b2 ##[1] b3)) [a|b|a|b]\n"
     "assert m:7 @pos clk ((b0 ##[1] b1) or b2) [a|b|c]"},
    {"SkipsCommentsStringsMacros",
     "// assert property (@(posedge clk) x);\n"
     "`define CHECK(x) assert property (@(posedge clk) x);\n"
     "module m(input clk, input a);\n"
     "  /* cover property (a); */\n"
     "  initial $display(\"assert property (a);\");\n"
     "  function f; input x; f = x; endfunction\n"
     "  assert property (@(posedge clk) a);\n"
     "endmodule\n"
     "module n(input clk, input a); endmodule\n"
     "module k(input clk, input a);\n"
     "  a_ok: assert property (@(posedge clk) $rose(a) |-> a);\n"
     "endmodule\n",
     "assert m:7 @pos clk b0 [a]\n"
     "assert k:11 a_ok @pos clk (b0 |-> b1) [$rose ( a )|a]"},
    {"Arguments",
     "module m(input clk, a);\n"
     "  property p(x); x; endproperty\n"
     "endmodule\n",
     "error: 2:3: properties with arguments are not supported (`p`)"},
    {"SequenceArguments",
     "module m(input clk, a);\n"
     "  sequence s(x); x ##1 x; endsequence\n"
     "endmodule\n",
     "error: 2:3: sequences with arguments"},
    {"LocalVariable",
     "module m(input clk, a);\n"
     "  sequence s; int v; a ##1 a; endsequence\n"
     "endmodule\n",
     "error: 2:20: local variables"},
    {"Initial",
     "module m(input clk, a);\n"
     "  initial begin\n"
     "    assert property (@(posedge clk) a);\n"
     "  end\n"
     "endmodule\n",
     "error: 3:5: `initial` and `final` blocks"},
    {"UnderCondition",
     "module m(input clk, a, b);\n"
     "  always @(posedge clk)\n"
     "    if (b) assert property (a);\n"
     "endmodule\n",
     "error: 3:12: under a procedural condition"},
    {"UnclearBlockClock",
     "module m(input clk, rst, a);\n"
     "  always @(posedge clk or posedge rst) begin\n"
     "    assert property (@(posedge clk) a);\n"
     "    assert property (a);\n"
     "  end\n"
     "endmodule\n",
     "error: 4:5: gives no clock"},
    {"NoClock",
     "module m(input clk, a);\n"
     "  assert property (a);\n"
     "endmodule\n",
     "error: 2:3: the property has no clock"},
    {"EdgelessClock",
     "module m(input clk, a);\n"
     "  assert property (@(clk) a);\n"
     "endmodule\n",
     "error: 2:20: one `posedge` or `negedge` event"},
    {"TwoClocks",
     "module m(input clk, c2, a);\n"
     "  property p; @(posedge c2) a; endproperty\n"
     "  assert property (@(posedge clk) p);\n"
     "endmodule\n",
     "error: 2:15: several clocks"},
    {"Generate",
     "module m(input clk, a);\n"
     "  generate if (1) begin : g\n"
     "    assert property (@(posedge clk) a);\n"
     "  end endgenerate\n"
     "endmodule\n",
     "error: 3:5: inside generate blocks"},
    {"AlwaysInGenerate",
     "module m(input clk, a);\n"
     "  for (genvar k = 0; k < 2; k++) begin : g\n"
     "    always @(posedge clk) assert property (a);\n"
     "  end\n"
     "endmodule\n",
     "error: 3:27: inside generate blocks"},
    {"GenerateIfWithoutBegin",
     "module m(input clk, a);\n"
     "  if (1) always @(posedge clk) assert property (a);\n"
     "  else assert property (@(posedge clk) a);\n"
     "endmodule\n",
     "error: 2:32: inside generate blocks"},
    {"CoverOfProperty",
     "module m(input clk, a, b);\n"
     "  cover property (@(posedge clk) a |-> b);\n"
     "endmodule\n",
     "error: 2:3: `cover property` of a property"},
    {"Restrict",
     "module m(input clk, a);\n"
     "  restrict property (@(posedge clk) a);\n"
     "endmodule\n",
     "error: 2:3: `restrict property`"},
    {"OtherClocking",
     "module m(input clk, a);\n"
     "  clocking cb @(posedge clk); endclocking\n"
     "endmodule\n",
     "error: 2:3: clocking blocks other than a default clocking"},
    {"Unsupported",
     "module m(input clk, a, b);\n"
     "  assert property (@(posedge clk)\n"
     "    a |-> b throughout a);\n"
     "endmodule\n",
     "error: 3:13: `throughout` is not supported"},
    {"UnboundedInLeafPosition",
     "module m(input clk, a, b);\n"
     "  assert property (@(posedge clk) a |-> ##[1:$] b);\n"
     "endmodule\n",
     "error: 2:46: unbounded range"},
    {"PastGatedOrClocked",
     "module m(input clk, a, b);\n"
     "  assert property (@(posedge clk) $past(a, 1, b) |-> b);\n"
     "endmodule\n",
     "error: 2:35: `$past` with an enable or a clock"},
    {"ReservedNames",
     "module m(input clk, __sva_0_b0);\n"
     "endmodule\n",
     "error: 1:21: reserved"},
    {"OutsideModule", "assert property (@(posedge clk) a);\n",
     "error: 1:1: only supported inside a module"},
};

// Names each test after its row, so that one construct can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(SVA, SourceTable, ::testing::ValuesIn(sourceCases),
                         [](const auto &info) { return info.param.name; });

// The files of one design go on numbering where the last one stopped: no
// two statements share a wire, and each knows its file.
TEST(SVASource, NumbersFollowOnAcrossFiles) {
  // Two statements, so that both the first number and the step to the next one show.
  const char *text = "module m(input clk, a);\n"
                     "  assert property (@(posedge clk) a);\n"
                     "  assert property (@(posedge clk) !a);\n"
                     "endmodule\n";
  Source source;
  std::string error;
  // The last argument, 5, is the number of the file's first statement.
  ASSERT_TRUE(readSource(text, "second.sv", source, error, 5)) << error;
  ASSERT_EQ(source.statements.size(), 2u);
  // A leaf's wire is named after its statement's number and its own place in that statement; each
  // statement counts its leaves from b0 again.
  EXPECT_EQ(source.statements[0].leaves[0], "__sva_5_b0");
  EXPECT_EQ(source.statements[1].leaves[0], "__sva_6_b0");
  EXPECT_EQ(source.statements[1].file, "second.sv");
  EXPECT_NE(source.text.find("__sva_5_clock"), std::string::npos);
  // Guards against a wire that would still be numbered from 0 and clash with one of the first
  // file.
  EXPECT_EQ(source.text.find("__sva_0_"), std::string::npos);
}

// The branches the preprocessor leaves out are not read: a construct that
// would be refused there is no error, and the definitions a file makes hold
// for the files after it. After an include nothing is decided: every branch
// is read, and Yosys leaves out the wires of those it skips.
struct ConditionalCase {
  // Serves as the end of the test's name.
  const char *name;
  const char *defined; // names, separated by blanks
  const char *body;    // inside `module m(input clk, a);`
  const char *read;    // the labels read, in order, separated by blanks
  const char *after;   // the names defined after the file
  // Set once an include has been met, as its definitions are not known to the reader.
  bool unsure;
  unsigned leftOut; // statements left out, which Yosys must fail on if read
};

// Ties the table of preprocessor cases to its test.
class ConditionalTable : public ::testing::TestWithParam<ConditionalCase> {};

// Starts from the row's definitions, reads the file, and then checks the labels read, the
// definitions that remain, the unsure flag and the number of statements left out.
TEST_P(ConditionalTable, ReadsWhatThePreprocessorKeeps) {
  const ConditionalCase &c = GetParam();
  Defines defines;
  llvm::SmallVector<llvm::StringRef> names;
  // Empty pieces are dropped, so an empty string gives no names instead of one empty name.
  llvm::StringRef(c.defined).split(names, ' ', -1, false);
  for (llvm::StringRef n : names)
    defines.names.insert(n);
  std::string text =
      std::string("module m(input clk, a);\n") + c.body + "endmodule\n";
  Source source;
  std::string error;
  // The definitions go in and come out through the same object: the reader consults them for each
  // branch and updates them for the file that would follow.
  ASSERT_TRUE(readSource(text, "t.sv", source, error, 0, &defines)) << error;
  std::string read;
  for (const Statement &s : source.statements)
    read += (read.empty() ? "" : " ") + s.label;
  EXPECT_EQ(read, c.read);
  std::vector<std::string> after;
  for (const auto &n : defines.names)
    after.push_back(n.getKey().str());
  // A StringMap has no fixed order, so the names are sorted before they are joined and compared.
  llvm::sort(after);
  EXPECT_EQ(llvm::join(after, " "), c.after);
  EXPECT_EQ(defines.unsure, c.unsure);
  size_t leftOut = 0;
  // Counts the marks put in place of statements in dropped branches. Each search begins one
  // character after the last hit, so no mark is counted twice.
  for (size_t at = source.text.find("assert __sva_property_left_out (");
       at != std::string::npos;
       at = source.text.find("assert __sva_property_left_out (", at + 1))
    ++leftOut;
  EXPECT_EQ(leftOut, c.leftOut);
  // Lines stay where they were, so that Yosys's messages point at the
  // user's source.
  EXPECT_EQ(llvm::count(source.text, '\n'), llvm::count(text, '\n'));
}

// The dropped branches of the first two rows hold s_eventually and throughout, which would be
// refused if read. In IfndefAndElsif B is defined, so the third of four branches is read and three
// statements are left out. In DefineAndUndef the define of GONE2 stands in a dropped branch and
// takes no effect, so just NEW remains. After an include both branches are read and nothing is
// left out.
static const ConditionalCase conditionalCases[] = {
    {"IfdefTaken", "FORMAL",
     "`ifdef FORMAL\n x: assert property (@(posedge clk) a);\n"
     "`else\n y: assert property (@(posedge clk) s_eventually a);\n`endif\n",
     "x", "FORMAL", false, 1},
    {"ElseTaken", "",
     "`ifdef FORMAL\n x: assert property (@(posedge clk) a throughout a);\n"
     "`else\n y: assert property (@(posedge clk) a);\n`endif\n",
     "y", "", false, 1},
    {"IfndefAndElsif", "B",
     "`ifndef B\n x: assert property (@(posedge clk) a);\n"
     "`elsif C\n y: assert property (@(posedge clk) a);\n"
     "`elsif B\n z: assert property (@(posedge clk) a);\n"
     "`else\n w: assert property (@(posedge clk) a);\n`endif\n",
     "z", "B", false, 3},
    {"Nested", "A",
     "`ifdef A\n`ifdef B\n x: assert property (@(posedge clk) a);\n`else\n"
     " y: assert property (@(posedge clk) a);\n`endif\n`else\n`ifdef B\n"
     " z: assert property (@(posedge clk) a);\n`endif\n`endif\n",
     "y", "A", false, 2},
    {"DefineAndUndef", "OLD",
     "`define NEW 1\n`undef OLD\n`ifdef NEW\n"
     " x: assert property (@(posedge clk) a);\n`endif\n`ifdef OLD\n"
     " y: assert property (@(posedge clk) a);\n`endif\n"
     "`ifdef GONE\n`define GONE2\n`endif\n",
     "x", "NEW", false, 1},
    {"InAnAlwaysBlock", "",
     "always @(posedge clk) begin\n`ifdef FORMAL\n"
     "  x: assert property (a);\n`endif\n  y: assert property (a);\nend\n",
     "y", "", false, 1},
    {"AfterAnInclude", "",
     "`include \"defs.vh\"\n`ifdef FORMAL\n"
     " x: assert property (@(posedge clk) a);\n`else\n"
     " y: assert property (@(posedge clk) a);\n`endif\n",
     "x y", "", true, 0},
};

// The row's name again ends the test's name.
INSTANTIATE_TEST_SUITE_P(SVA, ConditionalTable,
                         ::testing::ValuesIn(conditionalCases),
                         [](const auto &info) { return info.param.name; });

// Looks at the rewritten text line by line: a statement at module level is replaced where it
// stands, and one in an always block is moved to the line of endmodule.
TEST(SVASource, RewritesInPlaceAndAtTheModuleEnd) {
  const char *text = "module m(input clk, a, b);\n"
                     "  ok: assert property (@(posedge clk)\n"
                     "    a |-> b);\n"
                     "  always @(posedge clk) begin\n"
                     "    cover property ($past(a) ##1 $fell(b));\n"
                     "  end\n"
                     "endmodule\n";
  Source source;
  std::string error;
  ASSERT_TRUE(readSource(text, "t.sv", source, error)) << error;
  llvm::SmallVector<llvm::StringRef> lines;
  llvm::StringRef(source.text).split(lines, '\n');
  // Seven lines, and the empty piece after the last newline.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "module m(input clk, a, b);");
  // The reduction with | makes a leaf of several bits true when it is not zero, as in a Verilog
  // condition. The keep attribute stops Yosys from removing a wire that nothing in the design
  // reads.
  EXPECT_NE(lines[1].find("(* keep *) wire __sva_0_b0 = |(a);"),
            llvm::StringRef::npos)
      << lines[1].str();
  EXPECT_NE(lines[1].find("(* keep *) wire __sva_0_b1 = |(b);"),
            llvm::StringRef::npos);
  // The statement's second line is left empty rather than removed, so the lines after it keep
  // their numbers.
  EXPECT_EQ(lines[2], "");
  // A wire cannot be declared among procedural statements, so an empty statement stays here and
  // the wires go to the end of the module.
  EXPECT_EQ(lines[4].trim(), ";");
  // Each statement's own register ties its clock to the design, so that
  // one left out by the preprocessor leaves the other's tie in place.
  EXPECT_NE(lines[1].find("reg __sva_0_clock"), llvm::StringRef::npos);
  EXPECT_NE(lines[6].find("reg __sva_1_clock"), llvm::StringRef::npos);
  // What is added stands before endmodule on the same line, and so no line is added to the file.
  EXPECT_TRUE(lines[6].ends_with("endmodule")) << lines[6].str();
  // The register for $past takes the width of its argument from $bits and is signed, so that a
  // negative value still compares as negative. ThroughYosys checks that in PastKeepsSign.
  EXPECT_NE(lines[6].find("reg signed [$bits(a)-1:0] __sva_1_p0;"),
            llvm::StringRef::npos)
      << lines[6].str();
  // The second sampled value, that of $fell, gets the next register, p1. It is clocked by the edge
  // of the always block, since the cover names no clock itself.
  EXPECT_NE(
      lines[6].find("always @(posedge clk) __sva_1_p1 <= __sva_1_p1_now;"),
      llvm::StringRef::npos)
      << lines[6].str();
}

// Every prefix of a file that uses each construct: read or refused, never
// past its end.
TEST(SVASource, EveryPrefixIsReadOrRefused) {
  // Puts defaults, declarations, labels, an else action, a loop, a comment, a string and an
  // escaped name into one short file, so that the cuts fall inside each of them.
  std::string text =
      "module m(input clk, rst, a, b);\n"
      "  default clocking c @(negedge clk); endclocking : c\n"
      "  default disable iff (rst);\n"
      "  sequence s; a ##[1:2] b; endsequence : s\n"
      "  property p; @(posedge clk) disable iff (b) s |=> a; endproperty\n"
      "  /* c */ x: assert property (p) else $error(\"e\");\n"
      "  always @(posedge clk) begin : blk\n"
      "    if (a) b <= 1; else for (i = 0; i < 2; i++) b <= 0;\n"
      "    y: cover property ($past(a, 2) ##0 $rose(b)[*2]);\n"
      "  end\n"
      "  assume property (@(posedge clk) (a and b) or (a |-> ##1 \\b ));\n"
      "endmodule\n";
  Source whole;
  std::string error;
  // The uncut text must be read first; a refusal in the loop below is then due to the cut.
  ASSERT_TRUE(readSource(text, "t.sv", whole, error)) << error;
  EXPECT_EQ(whole.statements.size(), 3u);
  // Starts with the empty text and stops one character before the full one, which has just been
  // read.
  for (size_t n = 0; n < text.size(); ++n) {
    Source source;
    // The prefix is a view into the longer text, with no terminating zero behind it, so the reader
    // has to go by its length.
    if (!readSource(llvm::StringRef(text).take_front(n), "t.sv", source,
                    error)) {
      // Either outcome is accepted, but a refusal must name the file like any other message.
      EXPECT_EQ(error.rfind("t.sv:", 0), 0u) << error;
    }
  }
}

//===----------------------------------------------------------------------===//
// Monitors against the meaning, on every short trace
//===----------------------------------------------------------------------===//

// Signals a, b, c, d: bits 0..3 of a trace's letter; d is the disable.
struct MeaningCase {
  // The property in terms of the letters a, b and c. Each leaf must be a single letter, because
  // SetUp uses it both as the wire's name and as the number of a trace bit.
  const char *property;
  // Adds disable iff (d) to the statement. This d is not counted in signals.
  bool disable;
  // Makes the statement a cover, for which the first completed match is sought instead of the
  // first failure.
  bool cover;
  /// Signals read, from a: 2 is a, b; 3 is a, b, c.
  unsigned signals;
};

using Bits = uint64_t; // cycles, of a trace shorter than 64

// The measure for the monitors: it reads a property straight from its definition on a complete
// trace, with no registers. ends gives the possible ends of a sequence's matches as a set of bits,
// failure gives the cycle at which one attempt fails, and assertion and cover go through the
// starts and drop the cancelled attempts. It keeps references to the tree, the leaf table and the
// trace, so these must outlive it.
class Meaning {
public:
  Meaning(const Node &root, llvm::ArrayRef<unsigned> leafSignal,
          llvm::ArrayRef<unsigned> trace, std::optional<unsigned> disable)
      : root(root), leafSignal(leafSignal), trace(trace), disable(disable) {}

  // The ends of the matches of `n` from `i` that cycles 0..known allow; a
  // boolean at a later cycle may still be anything.
  Bits ends(const Node &n, unsigned i, unsigned known) const {
    // Bounds the recursion and keeps shifts below 64 bits. The traces have at most 10 cycles, far
    // from this limit.
    if (i >= 60)
      return 0;
    switch (n.kind) {
    case NodeKind::Boolean:
      // A later cycle than known counts as a match, as its letter is not yet seen. The test comes
      // first, so the trace is read just for cycles up to known.
      return i > known || bit(leafSignal[n.leaf], i) ? Bits(1) << i : 0;
    case NodeKind::Delay: {
      Bits out = 0;
      // Tries each start from lo to hi cycles later. For ##[1:3] b from cycle 2, b may match at 3,
      // 4 or 5.
      for (unsigned e = n.lo; e <= n.hi; ++e)
        out |= ends(*n.operands[0], i + e, known);
      return out;
    }
    case NodeKind::Concat: {
      Bits out = 0, first = ends(*n.operands[0], i, known);
      // For each end k of the first sequence the second starts between k+lo and k+hi. With ##0 it
      // starts on the cycle on which the first ends, so the two share that cycle.
      for (unsigned k = 0; k < 60; ++k)
        if (first >> k & 1)
          for (unsigned e = n.lo; e <= n.hi; ++e)
            out |= ends(*n.operands[1], k + e, known);
      return out;
    }
    case NodeKind::Repeat: {
      Bits out = 0, current = ends(*n.operands[0], i, known);
      // At the top of the loop, current holds the ends of exactly count copies in a row, and they
      // join the result once count reaches lo. For b[*2] from cycle 0 with b at 0 and 1, the set
      // goes from cycle 0 to cycle 1, and cycle 1 is the result.
      for (unsigned count = 1; count <= n.hi; ++count) {
        if (count >= n.lo)
          out |= current;
        Bits next = 0;
        // The next copy begins on the cycle after an end, as a repetition joins its copies by ##1.
        for (unsigned k = 0; k < 60; ++k)
          if (current >> k & 1)
            next |= ends(*n.operands[0], k + 1, known);
        current = next;
      }
      return out;
    }
    case NodeKind::SequenceOr:
      return ends(*n.operands[0], i, known) | ends(*n.operands[1], i, known);
    // Both sequences start at i and each must match; the whole ends with the later one. Ends at 1
    // and at 3 give an end at 3.
    case NodeKind::SequenceAnd: {
      Bits x = ends(*n.operands[0], i, known);
      Bits y = ends(*n.operands[1], i, known), out = 0;
      for (unsigned p = 0; p < 60; ++p)
        for (unsigned q = 0; q < 60; ++q)
          if ((x >> p & 1) && (y >> q & 1))
            out |= Bits(1) << std::max(p, q);
      return out;
    }
    // The property operators have no match and so no end; failure handles them.
    default:
      return 0;
    }
  }

  // The cycle at which the property from `i` fails, if it does in the trace.
  std::optional<unsigned> failure(const Node &n, unsigned i) const {
    switch (n.kind) {
    case NodeKind::Implication: {
      std::optional<unsigned> first;
      // Goes through the cycles at which a match of the left side may end, since each of them
      // starts a check of the right side.
      for (unsigned k = i; k < trace.size(); ++k) {
        // Judged with known equal to k, so a match ending at k rests on letters already seen and
        // not on open ones.
        if (!(ends(*n.operands[0], i, k) >> k & 1))
          continue;
        // With |-> the right side starts on the match's last cycle, with |=> one later: for a |=>
        // b and a at cycle 2, b is due at 3.
        unsigned start = n.overlapping ? k : k + 1;
        // An obligation that begins after the trace cannot fail within it.
        if (start >= trace.size())
          continue;
        // Several matches may each lead to a failure; the earliest one decides.
        if (auto f = failure(*n.operands[1], start))
          first = first ? std::min(*first, *f) : *f;
      }
      return first;
    }
    case NodeKind::PropertyAnd: {
      auto x = failure(*n.operands[0], i), y = failure(*n.operands[1], i);
      // A conjunction fails as soon as one side does, so the earlier cycle counts; if just one
      // side fails, its cycle is the answer.
      if (x && y)
        return std::min(*x, *y);
      return x ? x : y;
    }
    case NodeKind::PropertyOr: {
      auto x = failure(*n.operands[0], i), y = failure(*n.operands[1], i);
      // A disjunction fails when its second side has failed too, hence the later cycle. If one
      // side does not fail, neither does the whole.
      if (x && y)
        return std::max(*x, *y);
      return std::nullopt;
    }
    // The operand is a sequence, because the parser refuses the not of a property. The failure is
    // the first cycle at which a match from i is complete.
    case NodeKind::Not:
      for (unsigned j = i; j < trace.size(); ++j)
        if (ends(*n.operands[0], i, j) >> j & 1)
          return j;
      return std::nullopt;
    default:
      // A sequence used as a property fails at the first cycle after which no match is possible
      // any more. For a ##[0:2] b with a at 0 and no b, cycle 2 could still bring b when j is 1,
      // so the failure comes at 2. A match still open at the end of the trace is no failure.
      for (unsigned j = i; j < trace.size(); ++j)
        if (ends(n, i, j) == 0)
          return j;
      return std::nullopt;
    }
  }

  // The span includes both its ends: a disable on the very cycle of the start or of the failure
  // cancels the attempt too.
  bool cancelled(unsigned from, unsigned to) const {
    if (!disable)
      return false;
    for (unsigned k = from; k <= to; ++k)
      if (bit(*disable, k))
        return true;
    return false;
  }

  // Takes the earliest failure over all starts. When an attempt's first failure is cancelled,
  // there is no need to look for a later one, as the longer span would hold the same disable.
  std::optional<unsigned> assertion() const {
    std::optional<unsigned> first;
    for (unsigned i = 0; i < trace.size(); ++i)
      if (auto f = failure(root, i); f && !cancelled(i, *f))
        first = first ? std::min(*first, *f) : *f;
    return first;
  }

  // The end is the outer loop, so the first hit is the earliest completion from any start. Passing
  // j as known keeps unseen letters out of the match.
  std::optional<unsigned> cover() const {
    for (unsigned j = 0; j < trace.size(); ++j)
      for (unsigned i = 0; i <= j; ++i)
        if ((ends(root, i, j) >> j & 1) && !cancelled(i, j))
          return j;
    return std::nullopt;
  }

private:
  const Node &root;
  // Maps a leaf's number to the bit of its signal in a letter: 0 for a, 1 for b, 2 for c.
  llvm::ArrayRef<unsigned> leafSignal;
  // One letter per cycle, with a bit for each signal.
  llvm::ArrayRef<unsigned> trace;
  // The bit of the disable signal, or nothing when the statement has no disable.
  std::optional<unsigned> disable;

  // Does not check the cycle, so callers must stay within the trace.
  bool bit(unsigned signal, unsigned cycle) const {
    return trace[cycle] >> signal & 1;
  }
};

// Builds a case's monitor as a circuit in SetUp and then steps it through traces in walk, which
// asks Meaning for the right answer. The circuit is built once per case; each walk starts from its
// initial registers.
class MeaningTable : public ::testing::TestWithParam<MeaningCase> {
protected:
  // Goes from the property's text to a circuit in the order the real route takes: parse, build the
  // temporal statement in a design, lower it to registers, extract the circuit. A fatal failure
  // here keeps the test body from running.
  void SetUp() override {
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
    const MeaningCase &c = GetParam();
    std::string error;
    ASSERT_TRUE(parseProperty(c.property, statement.property,
                              statement.leafText, error))
        << error;
    statement.kind = c.cover ? StatementKind::Cover : StatementKind::Assert;
    statement.line = 1;
    statement.column = 1;
    for (const std::string &leaf : statement.leafText) {
      // One letter from a to c, as the next steps turn it into a bit number and a wire name; d is
      // kept for the disable.
      ASSERT_TRUE(leaf.size() == 1 && leaf[0] >= 'a' && leaf[0] <= 'c');
      leafSignal.push_back(leaf[0] - 'a');
      // The letter serves as the wire's name, in place of the numbered wires that readSource would
      // write.
      statement.leaves.push_back(leaf);
    }
    if (c.disable)
      statement.disable = "d";
    // An empty design whose ports are the clock and the four signals. Everything the circuit
    // computes therefore comes from the statement.
    module = parseSourceString<ModuleOp>(
        "hw.module @t {\n^bb0(%clk: !seq.clock, %a: i1, %b: i1, %c: i1, "
        "%d: i1):\n}\n",
        &context, "case.mlir");
    ASSERT_TRUE(module);
    Operation *design = &module->getBody()->front();
    Block &body = design->getRegion(0).front();
    llvm::StringMap<Value> wires;
    // Argument 0 is the clock, so a is argument 1 and d is argument 4.
    for (char name : {'a', 'b', 'c', 'd'})
      wires[std::string(1, name)] = body.getArgument(1 + name - 'a');
    statement.module = "t";
    ASSERT_TRUE(
        buildStatements(design, statement, "case.sv", "t", wires, error))
        << error;
    tosmt::CircuitError circuitError{UnknownLoc::get(&context), ""};
    // Must come before the circuit is extracted: this step replaces the temporal operations by
    // registers and conditions that the evaluator can step through.
    ASSERT_TRUE(succeeded(monitor::lowerTemporalStatements(
        body, body.getArgument(0), circuitError)))
        << circuitError.message;
    FailureOr<tosmt::Circuit> extracted =
        tosmt::extractCircuit(body, tosmt::CircuitForm::Module, circuitError);
    ASSERT_TRUE(succeeded(extracted)) << circuitError.message;
    circuit = std::move(*extracted);
    // One statement, so walk can read its condition at index 0.
    ASSERT_EQ(circuit.statements.size(), 1u);
  }

  // The monitor's verdict on each prefix, and the meaning's on the whole
  // trace: the same first cycle.
  // Cycles before `fixedUpTo` keep their letter; later ones take each.
  void walk(llvm::SmallVector<unsigned> &trace, unsigned cycle,
            llvm::SmallVector<APInt> registers, std::optional<unsigned> found,
            unsigned fixedUpTo) {
    // Recurses one cycle at a time. The registers are passed by value, so each letter tried at a
    // cycle starts from the same state, and found carries the first hit down to the end of the
    // trace.
    const MeaningCase &c = GetParam();
    if (cycle == trace.size()) {
      // The disable is signal 3, the letter's bit for d.
      Meaning meaning(*statement.property, leafSignal, trace,
                      c.disable ? std::optional<unsigned>(3) : std::nullopt);
      std::optional<unsigned> expected =
          c.cover ? meaning.cover() : meaning.assertion();
      // The counter rises only on a mismatch, as the comparison is made first. Three are reported,
      // and the loops that check the counter then stop.
      if (expected != found && ++mismatches <= 3) {
        std::string letters;
        for (unsigned letter : trace)
          letters += " " + std::to_string(letter);
        ADD_FAILURE() << "trace" << letters << ": monitor "
                      << (found ? std::to_string(*found) : "none")
                      << ", meaning "
                      << (expected ? std::to_string(*expected) : "none");
      }
      return;
    }
    // The letters that matter: two signals give 0011 in binary, and a disable adds the bit of d
    // for 1011. Letters that set another bit are passed over, as the statement does not read it.
    unsigned signalMask = (1u << c.signals) - 1;
    if (c.disable)
      signalMask |= 8;
    for (unsigned letter = 0; letter < 16 && mismatches < 3; ++letter) {
      if (cycle < fixedUpTo)
        letter = trace[cycle];
      else if (letter & ~signalMask)
        continue;
      trace[cycle] = letter;
      llvm::SmallVector<APInt> ports;
      // The evaluator takes its inputs by position: the clock, then a to d, then the registers in
      // the circuit's order.
      ports.emplace_back(1, 0); // the clock reads 0
      for (unsigned i = 0; i < 4; ++i)
        ports.emplace_back(1, letter >> i & 1);
      ports.append(registers.begin(), registers.end());
      check::Evaluator evaluator(circuit);
      evaluator.evaluate(ports);
      llvm::SmallVector<APInt> next;
      // The next state is taken from the same evaluation as the condition, so both belong to this
      // cycle's letter.
      for (unsigned i = 0; i < registers.size(); ++i)
        next.push_back(evaluator.next(i));
      bool condition = evaluator.condition(0);
      // For an assertion a false condition is the event looked for, for a cover a true one.
      bool hit = c.cover ? condition : !condition;
      // Once there is a hit it is kept, so found is the first cycle. The walk still goes on,
      // because the meaning is taken on the complete trace.
      walk(trace, cycle + 1, next,
           found ? found
           : hit ? std::optional(cycle)
                 : std::nullopt,
           fixedUpTo);
      if (cycle < fixedUpTo)
        break;
    }
  }

  // Declared before the module, so it is destroyed after it; the module's operations live in this
  // context.
  MLIRContext context;
  OwningOpRef<ModuleOp> module;
  Statement statement;
  // Filled in step with the statement's leaves and later handed to Meaning.
  std::vector<unsigned> leafSignal;
  tosmt::Circuit circuit;
  // Shared by the short and the random traces of a case; at 3 both stop.
  unsigned mismatches = 0;
};

// Every trace of a few thousand, then random longer ones.
TEST_P(MeaningTable, OnShortAndRandomTraces) {
  llvm::SmallVector<APInt> registers;
  // The state before cycle 0. A register without an initial value starts at zero of its own width.
  for (const tosmt::Register &reg : circuit.registers)
    registers.push_back(
        reg.initial ? *reg.initial
                    : APInt(reg.next.getType().getIntOrFloatBitWidth(), 0));
  // The flag counts as one more signal, so two signals and a disable give 8 letters.
  unsigned letters = 1u << (GetParam().signals + GetParam().disable);
  unsigned length = 1;
  // Takes the longest length whose number of traces stays within 20000: 7 cycles for 4 letters,
  // which makes 16384 traces, 4 cycles for 8 letters and 3 for 16.
  while (std::pow(double(letters), double(length + 1)) <= 20000)
    ++length;
  llvm::SmallVector<unsigned> trace(length, 0);
  // Nothing is fixed, so this one call goes through each trace of that length.
  walk(trace, 0, registers, std::nullopt, 0);
  // The fixed seed gives the same traces on each run, so a mismatch can be seen again.
  std::mt19937 random(7);
  // The same choice of bits as in walk, so random letters set no signal that the case does not
  // use.
  unsigned mask = (1u << GetParam().signals) - 1;
  if (GetParam().disable)
    mask |= 8;
  for (unsigned run = 0; run < 3000 && mismatches < 3; ++run) {
    llvm::SmallVector<unsigned> fixed(10);
    for (unsigned &letter : fixed) {
      letter = random() & mask;
      // Rare disables, so that attempts run to their end.
      if ((letter & 8) && random() % 4)
        letter &= ~8u;
    }
    // With the whole trace fixed, walk follows a single path of 10 cycles, longer than the short
    // traces and so able to hold overlapping attempts.
    walk(fixed, 0, registers, std::nullopt, fixed.size());
  }
}

// The columns are the property, whether it has a disable, whether it is a cover, and how many
// signals it reads. That count must reach the highest letter used, or the letter would stay 0 in
// each trace and the case would test little.
const MeaningCase meaningCases[] = {
    // Straight onto the operations.
    {"a |-> ##[1:3] b", false, false, 2},
    {"a ##1 b |=> c", false, false, 3},
    {"(a ##1 b)[*1:2] |-> c", false, false, 3},
    {"a and (b ##1 c)", false, false, 3},
    {"(a |-> ##1 b) or (b |-> c)", false, false, 3},
    {"a ##1 b[*2]", false, true, 2},
    // `##0`: booleans of one cycle fused.
    {"a ##0 b |-> ##1 c", false, false, 3},
    {"a ##[0:2] b", false, false, 2},
    {"(a ##1 b) ##0 (b ##1 c)", false, true, 3},
    {"a |-> b[*1:2] ##0 c", false, false, 3},
    // `disable iff`: attempts cancelled up to their failure.
    {"a", true, false, 1},
    {"a |-> ##[1:3] b", true, false, 2},
    {"a |=> b ##1 c", true, false, 3},
    {"a ##[1:2] b |-> ##1 c", true, false, 3},
    {"(a |-> ##2 b) and (b |-> ##1 c)", true, false, 3},
    {"(a |-> ##1 b) or (a |-> ##2 c)", true, false, 3},
    {"a[*2:3] |=> b", true, false, 2},
    {"##1 a ##1 b", true, false, 2},
    {"not (a ##[1:2] b)", false, false, 2},
    {"a |-> not (b ##0 c)", false, false, 3},
    {"not (a ##[1:2] b)", true, false, 2},
    {"a |=> not (b ##1 c)", true, false, 3},
    {"a ##[1:2] b", true, true, 2},
    {"a ##0 b ##1 c", true, true, 3},
};

INSTANTIATE_TEST_SUITE_P(SVA, MeaningTable, ::testing::ValuesIn(meaningCases));

//===----------------------------------------------------------------------===//
// Whole files through Yosys and the checker
//===----------------------------------------------------------------------===//

struct YosysCase {
  // Ends the test's name, so it must be a unique identifier.
  const char *name;
  /// Lines inside the module `top` below.
  const char *statements;
  /// `holds`, `fail@STEP`, `fail@STEP:LABEL`, `reached@STEP` (depth 6), or
  /// `yosys:LINE` for a Yosys error at that line of the file.
  const char *expected;
};

// r is a one step behind; neg whether x was negative one step before.
const char *const yosysDesign =
    "module top(input clk, input rst, input a, input signed [3:0] x);\n"
    "  reg r = 0;\n"
    "  reg neg;\n"
    "  always @(posedge clk) begin r <= a; neg <= x < 0; end\n";

// Shared by the two groups of tests that need Yosys: run takes a source through the reader, Yosys,
// the import and the checker, and gives the verdict as a short text.
class YosysFlow : public ::testing::Test {
protected:
  void SetUp() override {
    context.loadDialect<arith::ArithDialect, func::FuncDialect,
                        verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                        ltl::LTLDialect>();
  }

  // The verdict, as `expected` writes it.
  std::string run(const std::string &text, unsigned depth = 6) {
    // Each breakdown along the way is returned as text too, so the caller's comparison fails and
    // shows where the route ended.
    auto yosys = llvm::sys::findProgramByName("yosys");
    if (!yosys)
      return "no yosys";
    Source source;
    std::string error;
    if (!readSource(text, "top.sv", source, error))
      return "error: " + error;
    llvm::SmallString<128> dir;
    // A set error code means that the directory could not be made.
    if (llvm::sys::fs::createUniqueDirectory("sva-test", dir))
      return "no directory";
    std::string sv = (dir + "/top.sv").str(), btor = (dir + "/top.btor2").str(),
                log = (dir + "/log").str();
    {
      // The inner block closes the stream, so the file is complete on disk before Yosys opens it.
      std::error_code ec;
      llvm::raw_fd_ostream os(sv, ec);
      os << source.text;
    }
    // The Verilog route's preparation, with the leaves made outputs.
    std::string script = "read_verilog -sv -formal " + sv +
                         "; prep -flatten -top top; expose w:*__sva_*; "
                         "memory -nomap; memory_map; opt_clean; async2sync; "
                         "dffunmap; setundef -undriven -anyseq; opt_clean; "
                         "write_btor " +
                         btor;
    // For standard input, output and error in this order: the input is left as it is, and both
    // outputs go to the log.
    std::optional<llvm::StringRef> redirects[] = {
        std::nullopt, llvm::StringRef(log), llvm::StringRef(log)};
    // Ends Yosys after 300 seconds, so that a hang does not stop the whole test run.
    int status = llvm::sys::ExecuteAndWait(
        *yosys, {"yosys", "-q", "-p", script}, std::nullopt, redirects, 300);
    auto slurp = [](const std::string &path) {
      auto buffer = llvm::MemoryBuffer::getFile(path);
      return buffer ? (*buffer)->getBuffer().str() : std::string();
    };
    // Both files are read before the directory is removed. A file that was not written reads as
    // empty text.
    std::string yosysLog = slurp(log), model = slurp(btor);
    llvm::sys::fs::remove_directories(dir);
    if (status != 0) {
      // Yosys names the place of an error as the file name and a line. The digits after the 7
      // characters of "top.sv:" are that line, which gives a result such as "yosys:5".
      size_t at = yosysLog.find("top.sv:");
      if (at == std::string::npos)
        return "yosys failed: " + yosysLog;
      size_t end = yosysLog.find_first_not_of("0123456789", at + 7);
      return "yosys:" + yosysLog.substr(at + 7, end - at - 7);
    }
    // Holds the diagnostics of the import, so that the first one can be part of the result.
    test::DiagnosticCapture diagnostics(&context);
    OwningOpRef<ModuleOp> module =
        btor2::importBTOR2(model, "top.btor2", &context);
    if (!module)
      return "import failed: " + diagnostics.first();
    Operation *design = &module->getBody()->front();
    // The statements are built after the import, because the leaves are first known as named
    // values of the imported design; Yosys has seen just the wires.
    if (!buildStatements(design, source.statements, "top.sv", "top",
                         namedValues(design), error))
      return "error: " + error;
    check::Options options;
    options.module = "top";
    options.depth = depth;
    options.timeoutSeconds = 120;
    FailureOr<std::vector<check::Problem>> problems =
        check::collectProblems(*module, options);
    // The design and its statements must make a single problem, the one that is decided below.
    if (failed(problems) || problems->size() != 1)
      return "no problem";
    check::Result result = check::decide(problems->front(), options);
    // Covers come before the status, since the status alone does not tell at which step a cover
    // was reached.
    for (const check::CoverResult &cover : result.covers)
      if (cover.reached)
        return "reached@" + std::to_string(cover.step);
    switch (result.status) {
    // A bounded pass and a proof count alike, as the tables ask just whether a failure was found.
    case check::Status::Pass:
    case check::Status::Proved:
      return "holds";
    case check::Status::Fail: {
      std::string out = "fail@" + std::to_string(result.step);
      // Adds the name of the violated statement unless it holds a colon. Labelled statements thus
      // read "fail@0:bad", while the rows without a label expect a bare "fail@0".
      if (result.violated.find(':') == std::string::npos)
        out += ":" + result.violated;
      return out;
    }
    // An undecided result keeps its message, so that a mismatch tells why there was no verdict.
    default:
      return std::string(check::stringifyStatus(result.status)) + ": " +
             result.message;
    }
  }

  MLIRContext context;
};

// Adds the table's parameter to the shared route.
class ThroughYosys : public YosysFlow,
                     public ::testing::WithParamInterface<YosysCase> {};

TEST_P(ThroughYosys, Decides) {
  // Without Yosys the test is skipped and does not fail.
  if (!llvm::sys::findProgramByName("yosys"))
    GTEST_SKIP() << "yosys is not on the PATH";
  std::string text =
      std::string(yosysDesign) + GetParam().statements + "endmodule\n";
  EXPECT_EQ(run(text), GetParam().expected);
}

const YosysCase yosysCases[] = {
    {"NextCycle", "  assert property (@(posedge clk) a |=> r);\n", "holds"},
    {"EscapedNames",
     "  wire \\a.b = a;\n"
     "  assert property (@(posedge clk) \\a.b |=> r);\n",
     "holds"},
    {"SameCycle", "  assert property (@(posedge clk) a |-> r);\n", "fail@0"},
    // $past has no value before the first tick.
    {"PastAtStart", "  assert property (@(posedge clk) $past(a) == r);\n",
     "fail@0"},
    {"Past", "  assert property (@(posedge clk) ##1 ($past(a) == r));\n",
     "holds"},
    {"PastKeepsSign",
     "  assert property (@(posedge clk) ##1 (($past(x) < 0) == neg));\n",
     "holds"},
    {"PastTwo",
     "  reg r2; always @(posedge clk) r2 <= r;\n"
     "  assert property (@(posedge clk) ##2 ($past(a, 2) == r2));\n",
     "holds"},
    {"Rose", "  assert property (@(posedge clk) $rose(a) |-> !r);\n", "holds"},
    {"FellAtStart", "  assert property (@(posedge clk) $fell(a) |-> r);\n",
     "fail@0"},
    {"StableChanged",
     "  assert property (@(posedge clk) ##1 ($stable(a) == (r == a)) and\n"
     "                   ##1 ($changed(a) == (r != a)));\n",
     "holds"},
    {"Disable",
     "  assert property (@(posedge clk) disable iff (rst) a |=> !r);\n",
     "fail@1"},
    {"DisableCancels",
     "  assert property (@(posedge clk) disable iff (a) ##1 !r);\n", "holds"},
    {"InAlways",
     "  always @(posedge clk) begin\n"
     "    ok: assert property (a |=> r);\n"
     "    bad: assert property (a |-> r);\n"
     "  end\n",
     "fail@0:bad"},
    {"Cover", "  cover property (@(posedge clk) a ##1 r ##1 r);\n",
     "reached@2"},
    {"Defaults",
     "  default clocking @(posedge clk); endclocking\n"
     "  default disable iff (rst);\n"
     "  late: assert property (a |=> !r);\n",
     "fail@1:late"},
    {"NamedProperty",
     "  sequence s; a ##1 r; endsequence\n"
     "  property p; @(posedge clk) s |-> r; endproperty\n"
     "  assert property (p);\n",
     "holds"},
    // Once per instance, named after it.
    {"Instances",
     "  sub u1(clk, a);\n"
     "  sub u2(clk, 1'b0);\n"
     "endmodule\n"
     "module sub(input clk, input s);\n"
     "  reg q = 0;\n"
     "  always @(posedge clk) q <= s;\n"
     "  follows: assert property (@(posedge clk) s |=> q);\n"
     "  never: assert property (@(posedge clk) !q);\n",
     "fail@1:u1.never"},
    {"UnusedModule",
     "endmodule\n"
     "module unused(input clk, input s);\n"
     "  assert property (@(posedge clk) s);\n",
     "holds"},
    // Yosys's messages still point at the statement's line.
    {"LeafErrorLine",
     "  assert property (@(posedge clk)\n"
     "    a |-> (r +));\n",
     "yosys:5"},
};

// Names the tests after the rows.
INSTANTIATE_TEST_SUITE_P(SVA, ThroughYosys, ::testing::ValuesIn(yosysCases),
                         [](const auto &info) { return info.param.name; });

// Hand-written monitors, immediate assertions on registers, checked by
// yosys-smtbmc: the same verdict and failing step as the SVA statement.
struct TwinCase {
  // Ends the test's name.
  const char *name;
  // What stands between the parentheses of assert property.
  const char *property;
  // The same requirement as registers and immediate assertions, put into the same design in place
  // of the property.
  const char *twin;
};

// gnt follows two requests since the last reset.
const char *const twinDesign =
    "module top(input clk, input rst, input req);\n"
    "  reg [1:0] cnt = 0;\n"
    "  reg gnt = 0;\n"
    "  always @(posedge clk) begin\n"
    "    if (rst) cnt <= 0; else if (req) cnt <= cnt + 2'd1;\n"
    "    gnt <= cnt == 2'd2;\n"
    "  end\n";

// Adds the second opinion to the shared route: smtbmc runs a twin without the SVA reader or this
// checker.
class TwinTable : public YosysFlow,
                  public ::testing::WithParamInterface<TwinCase> {
protected:
  // Returns the same words as run, "holds" or a failing step, so that the two results can be
  // compared as strings.
  std::string smtbmc(const std::string &text, unsigned depth) {
    auto yosys = llvm::sys::findProgramByName("yosys");
    auto smtbmc = llvm::sys::findProgramByName("yosys-smtbmc");
    if (!yosys || !smtbmc)
      return "no yosys-smtbmc";
    llvm::SmallString<128> dir;
    if (llvm::sys::fs::createUniqueDirectory("sva-twin", dir))
      return "no directory";
    std::string sv = (dir + "/twin.sv").str(), smt = (dir + "/twin.smt2").str(),
                log = (dir + "/log").str();
    {
      // Closes the file before Yosys reads it, as in run.
      std::error_code ec;
      llvm::raw_fd_ostream os(sv, ec);
      os << text;
    }
    std::optional<llvm::StringRef> redirects[] = {
        std::nullopt, llvm::StringRef(log), llvm::StringRef(log)};
    std::string script = "read_verilog -sv -formal " + sv +
                         "; prep -top top; async2sync; dffunmap; "
                         "write_smt2 -wires " +
                         smt;
    int status = llvm::sys::ExecuteAndWait(
        *yosys, {"yosys", "-q", "-p", script}, std::nullopt, redirects, 300);
    // Runs the solver just when Yosys has written the model. Otherwise neither verdict is in the
    // log, and the text returned at the end shows the beginning of it.
    if (status == 0)
      llvm::sys::ExecuteAndWait(
          *smtbmc,
          {"yosys-smtbmc", "-s", "z3", "-t", std::to_string(depth), smt},
          std::nullopt, redirects, 300);
    auto buffer = llvm::MemoryBuffer::getFile(log);
    std::string out = buffer ? (*buffer)->getBuffer().str() : "";
    // The log is already in memory, so the directory can go.
    llvm::sys::fs::remove_directories(dir);
    if (out.find("Status: PASSED") != std::string::npos)
      return "holds";
    // The log names each step as it is checked, so the last mention before the failure is the
    // failing step. The marker has 28 characters, and atoi reads the number behind it up to the
    // first character that is no digit.
    size_t at = out.rfind("Checking assertions in step ");
    if (out.find("BMC failed!") != std::string::npos && at != std::string::npos)
      return "fail@" + std::to_string(std::atoi(out.c_str() + at + 28));
    return "smtbmc: " + out.substr(0, 400);
  }
};

// Decides each property twice, through the SVA route and as its twin, at the same depth of 8,
// since a bounded verdict depends on how far it looks.
TEST_P(TwinTable, AgreesWithSmtbmc) {
  if (!llvm::sys::findProgramByName("yosys-smtbmc"))
    GTEST_SKIP() << "yosys-smtbmc is not on the PATH";
  const TwinCase &c = GetParam();
  std::string ours = run(std::string(twinDesign) + "  assert property (" +
                             c.property + ");\nendmodule\n",
                         8);
  std::string theirs =
      smtbmc(std::string(twinDesign) + c.twin + "endmodule\n", 8);
  EXPECT_EQ(ours, theirs);
  // Two equal texts that are no verdict would also pass the comparison, so the result must be a
  // real one.
  EXPECT_TRUE(ours == "holds" || ours.rfind("fail@", 0) == 0) << ours;
}

// A twin delays the obligation through one register per cycle. In Window a req at step t sets s1
// at t+1, s2 at t+2 and s3 at t+3, as long as no gnt came in between, so the assertion fails at
// t+3, the last cycle of ##[1:3]. The disabled twins clear each stage on rst and also exclude rst
// on the failing cycle, which matches an attempt being cancelled from its start to its failure.
const TwinCase twinCases[] = {
    {"Window", "@(posedge clk) req |-> ##[1:3] gnt",
     "  reg s1 = 0, s2 = 0, s3 = 0;\n"
     "  always @(posedge clk) begin\n"
     "    s1 <= req; s2 <= s1 && !gnt; s3 <= s2 && !gnt;\n"
     "  end\n"
     "  always @* assert (!(s3 && !gnt));\n"},
    {"WindowDisabled", "@(posedge clk) disable iff (rst) req |-> ##[1:3] gnt",
     "  reg s1 = 0, s2 = 0, s3 = 0;\n"
     "  always @(posedge clk) begin\n"
     "    s1 <= req && !rst; s2 <= s1 && !gnt && !rst;\n"
     "    s3 <= s2 && !gnt && !rst;\n"
     "  end\n"
     "  always @* assert (!(s3 && !gnt && !rst));\n"},
    {"TwoRequests", "@(posedge clk) req ##1 req |=> ##1 gnt",
     "  reg p = 0, q = 0, w = 0;\n"
     "  always @(posedge clk) begin p <= req; q <= p && req; w <= q; end\n"
     "  always @* assert (!(w && !gnt));\n"},
    {"TwoRequestsDisabled",
     "@(posedge clk) disable iff (rst) req ##1 req |=> ##1 gnt",
     "  reg p = 0, q = 0, w = 0;\n"
     "  always @(posedge clk) begin\n"
     "    p <= req && !rst; q <= p && req && !rst; w <= q && !rst;\n"
     "  end\n"
     "  always @* assert (!(w && !gnt && !rst));\n"},
    {"Past", "@(posedge clk) ##1 (gnt == ($past(cnt) == 2'd2))",
     "  reg [1:0] pc; reg started = 0;\n"
     "  always @(posedge clk) begin pc <= cnt; started <= 1; end\n"
     "  always @* if (started) assert (gnt == (pc == 2'd2));\n"},
    {"Repeat", "@(posedge clk) req[*3] |=> gnt or cnt == 2'd0",
     "  reg r1 = 0, r2 = 0, r3 = 0;\n"
     "  always @(posedge clk) begin r1 <= req; r2 <= r1 && req; "
     "r3 <= r2 && req; end\n"
     "  always @* assert (!(r3 && !gnt && cnt != 2'd0));\n"},
};

// Names the tests after the rows, as for the tables above.
INSTANTIATE_TEST_SUITE_P(SVA, TwinTable, ::testing::ValuesIn(twinCases),
                         [](const auto &info) { return info.param.name; });

} // namespace
