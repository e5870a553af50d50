// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s

// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[C:.+]]: i1, %[[R:.+]]: i1)
func.func @forms(%clk: i1, %rst: i1) -> (i1, i1, i1, i1) {
  // CHECK-NEXT: %{{.+}} = verif.has_been_reset %[[C]], sync %[[R]]{{$}}
  %0 = verif.has_been_reset %clk, sync %rst
  // CHECK-NEXT: %{{.+}} = verif.has_been_reset %[[C]], async %[[R]]{{$}}
  %1 = verif.has_been_reset %clk, async %rst
  // CHECK-NEXT: %{{.+}} = verif.has_been_reset %[[C]], async %[[R]] {x}{{$}}
  %2 = verif.has_been_reset %clk, async %rst {x}
  // CHECK-NEXT: %{{.+}} = verif.has_been_reset %[[C]], sync %[[R]]{{$}}
  %3 = "verif.has_been_reset"(%clk, %rst) <{async = false}> : (i1, i1) -> i1
  return %0, %1, %2, %3 : i1, i1, i1, i1
}
