// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// GENERIC: ^bb0(%[[GP:[^:]+]]: i1, %[[GE:[^:]+]]: i1, %[[GC:[^:]+]]: i1,
// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[P:.+]]: i1, %[[E:.+]]: i1, %[[C:.+]]: i1, %[[S:.+]]: !ltl.sequence, %[[Q:.+]]: !ltl.property)
func.func @forms(%p: i1, %e: i1, %clk: i1, %s: !ltl.sequence, %q: !ltl.property) {
  // CHECK-NEXT: verif.clocked_assert %[[P]], negedge %[[C]] : i1
  // GENERIC: "verif.clocked_assert"(%[[GP]], %[[GC]]) <{edge = 1 : i32}> : (i1, i1) -> ()
  verif.clocked_assert %p, negedge %clk : i1
  // CHECK-NEXT: verif.clocked_assert %[[P]] if %[[E]], posedge %[[C]] label "a1" : i1
  // GENERIC: "verif.clocked_assert"(%[[GP]], %[[GC]], %[[GE]]) <{edge = 0 : i32, label = "a1"}> : (i1, i1, i1) -> ()
  verif.clocked_assert %p if %e, posedge %clk label "a1" : i1
  // CHECK-NEXT: verif.clocked_assume %[[P]] if %[[E]], edge %[[C]] label "m" {x, y = 2 : i64} : i1
  // GENERIC: "verif.clocked_assume"(%[[GP]], %[[GC]], %[[GE]]) <{edge = 2 : i32, label = "m"}> {x, y = 2 : i64} : (i1, i1, i1) -> ()
  verif.clocked_assume %p if %e, edge %clk label "m" {x, y = 2 : i64} : i1
  // A quoted edge prints as the bare keyword.
  // CHECK-NEXT: verif.clocked_cover %[[S]], edge %[[C]] : !ltl.sequence
  verif.clocked_cover %s, "edge" %clk : !ltl.sequence
  // CHECK-NEXT: verif.clocked_cover %[[Q]] if %[[E]], posedge %[[C]] : !ltl.property
  verif.clocked_cover %q if %e, "posedge" %clk : !ltl.property
  // CHECK-NEXT: verif.clocked_assume %[[S]], negedge %[[C]] : !ltl.sequence
  verif.clocked_assume %s, negedge %clk : !ltl.sequence
  // The generic form stores the edge as a plain i32.
  // CHECK-NEXT: verif.clocked_assert %[[P]] if %[[E]], negedge %[[C]] label "g" : i1
  "verif.clocked_assert"(%p, %clk, %e) <{edge = 1 : i32, label = "g"}> : (i1, i1, i1) -> ()
  // Inherent attributes written in the attribute dictionary are taken as such.
  // CHECK-NEXT: verif.clocked_cover %[[P]], edge %[[C]] label "d" : i1
  "verif.clocked_cover"(%p, %clk) {edge = 2 : i32, label = "d"} : (i1, i1) -> ()
  // CHECK-NEXT: return
  return
}
