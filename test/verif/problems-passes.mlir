// RUN: orvane-opt %s --canonicalize --cse | FileCheck %s

// Problems and harnesses have effects unknown to MLIR: they stay even when
// their results are unused.

// CHECK-LABEL: func.func @unused_results
func.func @unused_results() {
  // CHECK: verif.bmc
  %0 = verif.bmc bound 1 num_regs 0 initial_values [] init {} loop {} circuit {}
  // CHECK: verif.lec : i1
  %1 = verif.lec : i1 first {} second {}
  // CHECK: verif.refines : i1
  %2 = verif.refines : i1 first {} second {}
  return
}

// CHECK: verif.simulation @sim
verif.simulation @sim {} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}

// CHECK: verif.formal @empty
verif.formal @empty {} {}

// Identical reset flags are pure and merge.
// CHECK-LABEL: func.func @merged_flags
// CHECK-NEXT: %[[R:.+]] = verif.has_been_reset %arg0, async %arg1
// CHECK-NEXT: return %[[R]], %[[R]] : i1, i1
func.func @merged_flags(%clk: i1, %rst: i1) -> (i1, i1) {
  %a = verif.has_been_reset %clk, async %rst
  %b = verif.has_been_reset %clk, async %rst
  return %a, %b : i1, i1
}
