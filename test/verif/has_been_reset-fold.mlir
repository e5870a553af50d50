// RUN: orvane-opt %s --canonicalize | FileCheck %s

// A constant reset, of either value, folds the flag to false for both kinds
// of reset; a constant clock does so only for a synchronous one.

// CHECK-LABEL: func.func @reset_true_sync
// CHECK-NEXT: %[[F:.+]] = hw.constant false
// CHECK-NEXT: return %[[F]]
func.func @reset_true_sync(%clk: i1) -> i1 {
  %t = hw.constant true
  %0 = verif.has_been_reset %clk, sync %t
  return %0 : i1
}

// CHECK-LABEL: func.func @reset_false_async
// CHECK-NEXT: %[[F:.+]] = hw.constant false
// CHECK-NEXT: return %[[F]]
func.func @reset_false_async(%clk: i1) -> i1 {
  %f = hw.constant false
  %0 = verif.has_been_reset %clk, async %f
  return %0 : i1
}

// CHECK-LABEL: func.func @reset_true_async_clock_const
// CHECK-NEXT: %[[F:.+]] = hw.constant false
// CHECK-NEXT: return %[[F]]
func.func @reset_true_async_clock_const() -> i1 {
  %t = hw.constant true
  %0 = verif.has_been_reset %t, async %t
  return %0 : i1
}

// CHECK-LABEL: func.func @clock_const_sync
// CHECK-NEXT: %[[F:.+]] = hw.constant false
// CHECK-NEXT: return %[[F]]
func.func @clock_const_sync(%rst: i1) -> i1 {
  %t = hw.constant true
  %0 = verif.has_been_reset %t, sync %rst
  return %0 : i1
}

// CHECK-LABEL: func.func @clock_const_async
// CHECK-NEXT: %[[T:.+]] = hw.constant true
// CHECK-NEXT: %[[R:.+]] = verif.has_been_reset %[[T]], async %arg0
// CHECK-NEXT: return %[[R]]
func.func @clock_const_async(%rst: i1) -> i1 {
  %t = hw.constant true
  %0 = verif.has_been_reset %t, async %rst
  return %0 : i1
}

// CHECK-LABEL: func.func @nothing_const
// CHECK-NEXT: %[[S:.+]] = verif.has_been_reset %arg0, sync %arg1
// CHECK-NEXT: %[[A:.+]] = verif.has_been_reset %arg0, async %arg1
// CHECK-NEXT: return %[[S]], %[[A]]
func.func @nothing_const(%clk: i1, %rst: i1) -> (i1, i1) {
  %0 = verif.has_been_reset %clk, sync %rst
  %1 = verif.has_been_reset %clk, async %rst
  return %0, %1 : i1, i1
}

// An unused flag is dead.
// CHECK-LABEL: func.func @unused
// CHECK-NEXT: return
func.func @unused(%clk: i1, %rst: i1) {
  %0 = verif.has_been_reset %clk, async %rst
  return
}
