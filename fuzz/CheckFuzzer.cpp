//===- CheckFuzzer.cpp - Fuzzes the checker on inputs that verify ---------===//
//
// Every problem of an input that parses and verifies is decided, and every
// `hw.module` checked as a design, with bounds cut to a few steps so that
// one input stays quick. Nothing may crash, and a failure must come with a
// counterexample of the shape the interface promises.
//
//===----------------------------------------------------------------------===//
#include "FuzzSupport.h"

#include "check/Check.h"
#include "hw/HWOps.h"
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/Parser/Parser.h"

#include <cstdint>
#include <string>

using namespace mlir;
using namespace orvane;
using namespace orvane::fuzz;

namespace {

constexpr unsigned kMaxBound = 3;

/// Bounds written in the input would let one run last for ever.
void capBounds(ModuleOp module) {
  Builder builder(module.getContext());
  module.walk([&](verif::BoundedModelCheckingOp bmc) {
    if (bmc.getBound() > kMaxBound)
      bmc.setBound(kMaxBound);
  });
  module.walk([&](verif::FormalOp formal) {
    NamedAttrList parameters(formal.getParameters());
    if (auto depth = dyn_cast_or_null<IntegerAttr>(parameters.get("depth"))) {
      if (depth.getValue().getActiveBits() > 32 ||
          depth.getValue().getZExtValue() > kMaxBound)
        parameters.set("depth", builder.getI64IntegerAttr(kMaxBound));
      formal.setParametersAttr(parameters.getDictionary(builder.getContext()));
    }
  });
}

void checkResult(const check::Problem &problem, const check::Result &result) {
  if (result.status != check::Status::Fail)
    return;
  const check::Trace &trace = result.counterexample;
  if (result.violated.empty())
    fail("a failure without the violated statement", problem.name);
  if (trace.values.empty())
    fail("a failure without a counterexample", problem.name);
  if (problem.bound && result.step >= problem.bound)
    fail("a failing step beyond the bound", problem.name);
  for (const auto &values : trace.values) {
    if (values.size() != trace.signals.size())
      fail("a counterexample step without a value per signal", problem.name);
    for (auto [signal, value] : llvm::zip(trace.signals, values))
      if (value.getBitWidth() != signal.width)
        fail("a counterexample value of another width than its signal",
             problem.name + " " + signal.name);
  }
}

void checkAll(ModuleOp module, const check::Options &options) {
  FailureOr<std::vector<check::Problem>> problems =
      check::collectProblems(module, options);
  if (failed(problems))
    return;
  for (const check::Problem &problem : *problems) {
    checkResult(problem, check::decide(problem, options));
    llvm::raw_null_ostream sink;
    (void)check::emitSMTLIB(problem, options, sink);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzContext fuzz;
  std::string input(reinterpret_cast<const char *>(data), size);
  OwningOpRef<ModuleOp> module =
      parseSourceString<ModuleOp>(input, ParserConfig(&fuzz.context));
  if (!module)
    return 0;
  capBounds(*module);
  check::Options options;
  options.depth = kMaxBound;
  options.timeoutSeconds = 2;
  checkAll(*module, options);
  module->walk([&](hw::HWModuleOp design) {
    check::Options named = options;
    named.module = design.getSymName().str();
    checkAll(*module, named);
  });
  return 0;
}
