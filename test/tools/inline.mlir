// RUN: orvane-opt %s --inline | FileCheck %s
// func calls inline through MLIR's func inliner extension, here into a verif
// statement's operand.

// CHECK-LABEL: func.func @caller
// CHECK-SAME: (%[[P:.+]]: i1)
// CHECK-NEXT: verif.assert %[[P]] label "through" : i1
// CHECK-NEXT: return
// CHECK-NOT: @id
func.func @caller(%p: i1) {
  %q = func.call @id(%p) : (i1) -> i1
  verif.assert %q label "through" : i1
  return
}
func.func private @id(%x: i1) -> i1 {
  return %x : i1
}
