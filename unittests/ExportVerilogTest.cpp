//===- ExportVerilogTest.cpp - The SystemVerilog export's C++ interface ---===//
#include "export/ExportVerilog.h"

#include "TestDiagnostics.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "gtest/gtest.h"

#include <string>

using namespace mlir;

namespace {

class ExportVerilogTest : public ::testing::Test {
protected:
  // The dialects are only made available here. The parser loads each one when the text first
  // mentions it.
  ExportVerilogTest() {
    DialectRegistry registry;
    orvane::exporter::registerExportDialects(registry);
    context.appendDialectRegistry(registry);
  }

  // Returns a null module when the text does not parse, so callers assert the result before using
  // it.
  OwningOpRef<ModuleOp> parse(StringRef text) {
    return parseSourceString<ModuleOp>(text, &context);
  }

  MLIRContext context;
};

// `SIM` doubles as a placeholder: one test replaces its first occurrence, which is the symbol name
// because the search is case-sensitive and `simulation` is lower case. Another test uses the text
// unchanged.
constexpr StringLiteral harness = R"(
  verif.simulation @SIM {} {
  ^bb0(%clock: !seq.clock, %init: i1):
    verif.yield %init, %init : i1, i1
  }
)";

// The harness names that a runner builds are the exported module names,
// in file order and told apart; reports show the symbols as written, on one
// line.
TEST_F(ExportVerilogTest, ListsHarnessModules) {
  // The plain module takes the name `a_b` first. The symbols `a-b` and `a+b` both reduce to `a_b`
  // as well, so they become `a_b_1` and `a_b_2`.
  std::string text = "hw.module @a_b {\n}\n";
  for (StringRef name : {"\"a-b\"", "\"a+b\"", "module", "\"a\\0A`b\""})
    text += std::string(harness).replace(std::string(harness).find("SIM"), 3,
                                         name.str());
  OwningOpRef<ModuleOp> module = parse(text);
  ASSERT_TRUE(module);
  std::string out;
  llvm::raw_string_ostream os(out);
  SmallVector<orvane::exporter::SimulationTop> tops;
  ASSERT_TRUE(succeeded(orvane::exporter::exportVerilog(*module, os, &tops)));
  SmallVector<std::string> modules, symbols;
  for (const auto &top : tops) {
    modules.push_back(top.module);
    symbols.push_back(top.symbol);
  }
  // The keyword `module` gains a trailing underscore, and the newline and backtick of the last
  // symbol each turn into an underscore, giving `a__b`.
  EXPECT_EQ(modules,
            (SmallVector<std::string>{"a_b_1", "a_b_2", "module_", "a__b"}));
  // Reported symbols keep their spelling, except that newline and backtick appear as the hex
  // escapes `\0A` and `\60`, which keeps a report on one line.
  EXPECT_EQ(symbols,
            (SmallVector<std::string>{"a-b", "a+b", "module", "a\\0A\\60b"}));
  EXPECT_NE(out.find("module a_b_1;"), std::string::npos);
}

// A failing export writes nothing and names neither harness.
TEST_F(ExportVerilogTest, FailureWritesNothing) {
  // The valid harness comes before the unsupported operation, so an export that wrote or listed
  // modules as it went would leave traces of it in `out` or `tops`.
  OwningOpRef<ModuleOp> module = parse(std::string(harness) + R"(
    hw.module @bad {
    ^bb0(%clk: i1, %rst: i1):
      %r = verif.has_been_reset %clk, sync %rst
    }
  )");
  ASSERT_TRUE(module);
  // Installed after parsing, so the first message captured comes from the export.
  orvane::test::DiagnosticCapture diagnostics(&context);
  std::string out;
  llvm::raw_string_ostream os(out);
  SmallVector<orvane::exporter::SimulationTop> tops;
  EXPECT_TRUE(failed(orvane::exporter::exportVerilog(*module, os, &tops)));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(tops.empty());
  EXPECT_EQ(diagnostics.first(), "'verif.has_been_reset' is not supported by "
                                 "the SystemVerilog export");
}

// Temporal statements are written from a copy of the design: the input is
// the same after either form of the export.
TEST_F(ExportVerilogTest, TemporalExportLeavesInputAlone) {
  OwningOpRef<ModuleOp> module = parse(R"(
    hw.module @m {
    ^bb0(%clk: !seq.clock, %req: i1, %gnt: i1):
      %w = ltl.delay %gnt, 1, 2 : i1
      %p = ltl.implication %req, %w : i1, !ltl.sequence
      verif.assert %p label "grant" : !ltl.property
    }
    verif.formal @f {depth = 4 : i64} {
      %a = verif.symbolic_value {orvane.fresh} : i1
      %d = ltl.delay %a, 1 : i1
      verif.cover %d label "late" : !ltl.sequence
    }
  )");
  ASSERT_TRUE(module);
  // Prints the module afresh on every call, so comparing two results reveals any change made in
  // between.
  auto printed = [&] {
    std::string text;
    llvm::raw_string_ostream os(text);
    module->print(os);
    return text;
  };
  std::string before = printed();
  // Both forms run on the same module, and `before` is taken only once. A change left by the first
  // pass would therefore also show in the second.
  for (bool concurrent : {false, true}) {
    std::string out;
    llvm::raw_string_ostream os(out);
    orvane::exporter::ExportOptions options;
    options.concurrentAssertions = concurrent;
    // The list of harnesses is optional: null is passed here because only the text matters.
    ASSERT_TRUE(succeeded(
        orvane::exporter::exportVerilog(*module, os, nullptr, options)));
    // Confirms that the option really switched forms: the concurrent one names a property
    // assertion `grant`, the other contains `grant_state`.
    EXPECT_NE(out.find(concurrent ? "grant: assert property" : "grant_state"),
              std::string::npos)
        << out;
    EXPECT_EQ(printed(), before);
  }
}

} // namespace
