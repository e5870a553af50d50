//===- ThreadTest.cpp - The dialect under MLIR's threaded pass manager ----===//
//
// MLIR canonicalizes and verifies sibling isolated operations on several
// threads at once. A module of thousands of formal tests and hardware modules
// must come out of a threaded canonicalize-and-CSE pipeline exactly as it
// comes out of the single-threaded one, run after run.
//
//===----------------------------------------------------------------------===//
#include "hw/HWOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Pass/PassManager.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/Support/ThreadPool.h"
#include "gtest/gtest.h"

#include <string>

using namespace mlir;
using namespace orvane;

namespace {

constexpr int kHarnesses = 2000;
constexpr int kThreadedRuns = 8;

/// Harnesses with constants to fold and fold away, duplicates for CSE, and
/// statements whose enables are constant.
std::string makeModule() {
  std::string text;
  llvm::raw_string_ostream os(text);
  for (int i = 0; i < kHarnesses; ++i) {
    os << "verif.formal @f" << i << " {depth = " << i << " : i64} {\n"
       << "  %x = verif.symbolic_value : i1\n"
       << "  %y = verif.symbolic_value : i" << (i % 7 + 1) << "\n"
       << "  %t = hw.constant true\n"
       << "  %t2 = hw.constant true\n"
       << "  %f = hw.constant false\n"
       << "  %r = verif.has_been_reset %x, sync %t\n"
       << "  %r2 = verif.has_been_reset %x, sync %t2\n"
       << "  %s = ltl.clock %x, posedge %r : i1\n"
       << "  verif.assert %x if %t label \"a" << i << "\" : i1\n"
       << "  verif.assume %r if %f : i1\n"
       << "  verif.cover %r2 if %t2 : i1\n"
       << "  verif.assert %s : !ltl.sequence\n"
       << "}\n";
    os << "hw.module @m" << i << " {\n"
       << "^bb0(%a: i1, %clk: i1):\n"
       << "  %v = verif.symbolic_value : i8\n"
       << "  %c = hw.constant " << i % 256 << " : i8\n"
       << "  %c2 = hw.constant " << i % 256 << " : i8\n"
       << "  %one = hw.constant true\n"
       << "  %m = verif.format_verilog_string \"%d %d\"(%c, %c2) : i8, i8\n"
       << "  %m2 = verif.format_verilog_string \"%d %d\"(%c, %c2) : i8, i8\n"
       << "  verif.print %m\n"
       << "  verif.print %m2\n"
       << "  verif.clocked_assert %a if %one, negedge %clk : i1\n"
       << "  verif.assert %a if %one : i1\n"
       << "}\n";
  }
  return text;
}

/// Parses `text`, runs the nested pipeline on it and prints the result.
std::string canonicalize(StringRef text, bool threaded,
                         llvm::ThreadPoolInterface *pool) {
  DialectRegistry registry;
  registry.insert<func::FuncDialect, verif::VerifDialect, hw::HWDialect>();
  MLIRContext context(registry, MLIRContext::Threading::DISABLED);
  if (threaded)
    context.setThreadPool(*pool);
  context.loadAllAvailableDialects();
  OwningOpRef<ModuleOp> module =
      parseSourceString<ModuleOp>(text, ParserConfig(&context));
  if (!module)
    return "<parse failure>";

  PassManager pm(&context);
  for (int round = 0; round < 2; ++round) {
    OpPassManager &formal = pm.nest<verif::FormalOp>();
    formal.addPass(createCanonicalizerPass());
    formal.addPass(createCSEPass());
    OpPassManager &hwModule = pm.nest<hw::HWModuleOp>();
    hwModule.addPass(createCanonicalizerPass());
    hwModule.addPass(createCSEPass());
  }
  if (failed(pm.run(*module)))
    return "<pipeline failure>";

  std::string printed;
  llvm::raw_string_ostream os(printed);
  module->print(os);
  return printed;
}

TEST(ThreadTest, ThreadedPipelineMatchesSingleThreaded) {
  std::string text = makeModule();
  std::string expected = canonicalize(text, /*threaded=*/false, nullptr);
  ASSERT_NE(expected.find("verif.formal @f" + std::to_string(kHarnesses - 1)),
            std::string::npos)
      << expected.substr(0, 200);
  ASSERT_NE(expected.find("hw.module @m" + std::to_string(kHarnesses - 1)),
            std::string::npos);

  // More threads than a small machine has cores, so that siblings do run
  // interleaved.
  llvm::ThreadPoolStrategy strategy;
  strategy.ThreadsRequested = 8;
  llvm::DefaultThreadPool pool(strategy);
  for (int run = 0; run < kThreadedRuns; ++run) {
    std::string actual = canonicalize(text, /*threaded=*/true, &pool);
    ASSERT_EQ(actual.size(), expected.size()) << "run " << run;
    ASSERT_TRUE(actual == expected) << "run " << run;
  }
}

} // namespace
