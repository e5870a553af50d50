#ifndef ORVANE_TOSMT_PASSES_TD
#define ORVANE_TOSMT_PASSES_TD

include "mlir/Pass/PassBase.td"

def LowerCircuitsToSMT : Pass<"lower-circuits-to-smt", "::mlir::ModuleOp"> {
  let summary = "Show the circuits of verification problems as smt step functions";
  let description = [{
    For every `verif.bmc`, `verif.lec`, `verif.refines`, `verif.formal` and
    `hw.module` of the module, adds beside it the step function that the
    checker decides it with: a `func.func` over `!smt.bv` values that maps
    the clocks, inputs, symbolic values and register state of one step to the
    registers' next values, one condition per statement, the statements'
    clocks and the outputs. `verif.bmc` also gets its `init` and `loop`
    regions as functions. Arguments and results carry `check.port`,
    `check.name`, `check.result` and `check.label` attributes that say what
    they are. The problems themselves are left as they are.

    Operations outside the checker's vocabulary are errors.
  }];
  let dependentDialects = ["::mlir::smt::SMTDialect",
                           "::mlir::func::FuncDialect"];
}

#endif // ORVANE_TOSMT_PASSES_TD
