//===- LowerCircuitsToSMT.cpp - Show problems as smt step functions -------===//
#include "tosmt/ToSMT.h"

#include "hw/HWOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/SMT/IR/SMTDialect.h"
#include "mlir/IR/SymbolTable.h"

namespace orvane::tosmt {
#define GEN_PASS_DEF_LOWERCIRCUITSTOSMT
#include "tosmt/Passes.h.inc"
} // namespace orvane::tosmt

using namespace mlir;
using namespace orvane;
using namespace orvane::tosmt;

namespace {
// Turns each check problem of a module into smt step functions placed after it. The pass first
// collects the problems, then splits each into blocks, an entry holding one block with its form
// and, for a bounded check, its register count and start values. Each block goes through
// extractCircuit and then buildStepFunction, and the first error ends the pass. Blocks are
// borrowed from the problem or from a temporary copy, so that copy must live until the function is
// built.
struct CircuitBlock {
  StringRef suffix;
  Block *block;
  CircuitForm form;
  unsigned numRegisters = 0;
  ArrayAttr initialValues = {};
};

struct LowerCircuitsToSMT
    : tosmt::impl::LowerCircuitsToSMTBase<LowerCircuitsToSMT> {
  void runOnOperation() override {
    ModuleOp module = getOperation();
    SymbolTable symbols(module);
    SmallVector<std::pair<Operation *, std::string>> problems;
    // One counter serves all three unnamed kinds, so a bounded check followed by an equivalence
    // check gives bmc0 and lec1.
    unsigned counter = 0;
    module.walk<WalkOrder::PreOrder>([&](Operation *op) {
      std::string base;
      if (isa<verif::BoundedModelCheckingOp>(op))
        base = "bmc" + std::to_string(counter++);
      else if (isa<verif::LogicEquivalenceCheckingOp>(op))
        base = "lec" + std::to_string(counter++);
      else if (isa<verif::RefinementCheckingOp>(op))
        base = "refines" + std::to_string(counter++);
      else if (auto formal = dyn_cast<verif::FormalOp>(op))
        base = formal.getSymName().str();
      else if (auto design = dyn_cast<hw::HWModuleOp>(op))
        base = design.getSymName().str();
      else
        return WalkResult::advance();
      problems.push_back({op, base});
      // Skipping keeps the walk out of a problem's regions, so a problem nested in another is not
      // collected on its own.
      return WalkResult::skip();
    });

    for (auto &[op, base] : problems) {
      SmallVector<CircuitBlock> blocks;
      if (auto bmc = dyn_cast<verif::BoundedModelCheckingOp>(op)) {
        blocks.push_back(
            {"init", &bmc.getInit().front(), CircuitForm::Function});
        blocks.push_back(
            {"loop", &bmc.getLoop().front(), CircuitForm::Function});
        blocks.push_back({"circuit", &bmc.getCircuit().front(),
                          CircuitForm::BMC, bmc.getNumRegs(),
                          bmc.getInitialValues()});
      } else if (isa<verif::LogicEquivalenceCheckingOp,
                     verif::RefinementCheckingOp>(op)) {
        blocks.push_back(
            {"first", &op->getRegion(0).front(), CircuitForm::Function});
        blocks.push_back(
            {"second", &op->getRegion(1).front(), CircuitForm::Function});
      } else {
        blocks.push_back({"circuit", &op->getRegion(0).front(),
                          isa<verif::FormalOp>(op) ? CircuitForm::Formal
                                                   : CircuitForm::Module});
      }
      Operation *anchor = op;
      // A symbol of the module must sit directly in its body, so the function goes after the
      // top-level operation that encloses the problem.
      while (anchor->getParentOp() != module)
        anchor = anchor->getParentOp();
      OpBuilder builder(anchor->getContext());
      builder.setInsertionPointAfter(anchor);
      // Registers on other clocks are shown as the checker decides them:
      // rewritten onto the design clock, in a copy that goes away after.
      OwningOpRef<Operation *> copy;
      for (CircuitBlock &entry : blocks) {
        CircuitError error{op->getLoc(), ""};
        if (entry.form == CircuitForm::Formal ||
            entry.form == CircuitForm::Module) {
          // With the last argument false, this only checks the clocks and tells whether a register
          // needs rewriting, so the design itself stays unchanged.
          FailureOr<bool> rewrite =
              lowerClockSources(*entry.block, entry.form, error, false);
          if (failed(rewrite)) {
            emitError(error.loc) << error.message;
            return signalPassFailure();
          }
          if (*rewrite) {
            // The same analysis has just passed on the original, which is why the result of the
            // second call is dropped.
            copy = op->clone();
            entry.block = &copy.get()->getRegion(0).front();
            (void)lowerClockSources(*entry.block, entry.form, error, true);
          }
        }
        FailureOr<Circuit> circuit =
            extractCircuit(*entry.block, entry.form, error, entry.numRegisters,
                           entry.initialValues);
        StepLayout layout;
        FailureOr<func::FuncOp> func;
        if (succeeded(circuit))
          func =
              buildStepFunction(*circuit, builder, op->getLoc(),
                                base + "_" + entry.suffix.str(), layout, error);
        if (failed(circuit) || failed(func)) {
          emitError(error.loc) << error.message;
          return signalPassFailure();
        }
        // Inserting renames the function when its name is taken.
        (*func)->remove();
        // Removal leaves the insertion point at the operation that followed, so the function
        // returns to the same place. The next one goes after it, which keeps the order init, loop,
        // circuit.
        symbols.insert(*func, builder.getInsertionPoint());
        builder.setInsertionPointAfter(*func);
      }
    }
  }
};
} // namespace
