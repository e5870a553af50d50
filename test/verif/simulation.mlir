// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// The block arguments are named after their roles, whatever the text said.
// CHECK-LABEL: verif.simulation @sim {} {
// CHECK-NEXT:  ^bb0(%clock: !seq.clock, %init: i1):
// CHECK-NEXT:    verif.yield %init, %init : i1, i1
// CHECK-NEXT:  }
verif.simulation @sim {} {
^bb0(%c: !seq.clock, %i: i1):
  verif.yield %i, %i : i1, i1
}

// Parameters stay in second place, the rest goes after `attributes`; the
// body is a graph region, so a value may be used before it is defined.
// CHECK-LABEL: verif.simulation @"with params" {cycles = 10 : i64, mode = "fast"} attributes {sym_visibility = "private", tag} {
// CHECK-NEXT:  ^bb0(%clock: !seq.clock, %init: i1):
// CHECK-NEXT:    verif.assert %[[DONE:.+]] : i1
// CHECK-NEXT:    %[[DONE]] = hw.constant true
// CHECK-NEXT:    verif.yield %[[DONE]], %init : i1, i1
// CHECK-NEXT:  }
verif.simulation @"with params" {mode = "fast", cycles = 10 : i64} attributes {sym_visibility = "private", tag} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.assert %done : i1
  %done = hw.constant true
  verif.yield %done, %init : i1, i1
}
