// Constants are judged at their own width. Only ill-typed statements can
// carry such constants, so the verifier is kept out of the way (and the
// output comes in the generic form).
// RUN: orvane-opt %s --mlir-very-unsafe-disable-verifier-on-parsing --verify-each=false --canonicalize | FileCheck %s

// CHECK-LABEL: sym_name = "widths"
// CHECK-NEXT: ^bb0(%[[P:[^:]+]]: i1):
func.func @widths(%p: i1) {
  // CHECK-NEXT: %[[TWO:.+]] = "hw.constant"() <{value = 2 : i8}>
  // CHECK-NEXT: %[[ALL:.+]] = "hw.constant"() <{value = -1 : i8}>
  // CHECK-NEXT: %[[HIGH:.+]] = "hw.constant"() <{value = 18446744073709551617 : i128}>
  // CHECK-NEXT: %[[WORD:.+]] = "hw.constant"() <{value = 18446744073709551616 : i128}>
  %zero8 = hw.constant 0 : i8
  %two8 = hw.constant 2 : i8
  %all8 = hw.constant 255 : i8
  %zero128 = hw.constant 0 : i128
  %one128 = hw.constant 1 : i128
  // 2^64 + 1 and 2^64: their low words alone would read as one and zero.
  %high128 = hw.constant 18446744073709551617 : i128
  %word128 = hw.constant 18446744073709551616 : i128

  // Erased: a zero enable, a one property.
  "verif.assert"(%p, %zero8) : (i1, i8) -> ()
  "verif.assume"(%p, %zero128) : (i1, i128) -> ()
  "verif.assert"(%one128) : (i128) -> ()

  // CHECK-NEXT: "verif.cover"(%[[P]]) : (i1) -> ()
  "verif.cover"(%p, %one128) : (i1, i128) -> ()
  // CHECK-NEXT: "verif.assert"(%[[P]], %[[TWO]]) : (i1, i8) -> ()
  "verif.assert"(%p, %two8) : (i1, i8) -> ()
  // CHECK-NEXT: "verif.cover"(%[[P]], %[[HIGH]]) : (i1, i128) -> ()
  "verif.cover"(%p, %high128) : (i1, i128) -> ()
  // CHECK-NEXT: "verif.assume"(%[[P]], %[[WORD]]) : (i1, i128) -> ()
  "verif.assume"(%p, %word128) : (i1, i128) -> ()
  // CHECK-NEXT: "verif.assert"(%[[HIGH]]) : (i128) -> ()
  "verif.assert"(%high128) : (i128) -> ()
  // CHECK-NEXT: "verif.assume"(%[[ALL]]) : (i8) -> ()
  "verif.assume"(%all8) : (i8) -> ()
  // CHECK-NEXT: "func.return"
  return
}

// Enables are recognised only as hw constants.
// CHECK-LABEL: sym_name = "ltl_enables"
// CHECK-NEXT: ^bb0(%[[P:[^:]+]]: i1, %[[CLK:[^:]+]]: i1):
func.func @ltl_enables(%p: i1, %clk: i1) {
  // CHECK-NEXT: %[[T:.+]] = "ltl.boolean_constant"() <{value = true}>
  // CHECK-NEXT: %[[F:.+]] = "ltl.boolean_constant"() <{value = false}>
  %t = ltl.boolean_constant true
  %f = ltl.boolean_constant false
  // CHECK-NEXT: "verif.assert"(%[[P]], %[[F]]) : (i1, !ltl.property) -> ()
  "verif.assert"(%p, %f) : (i1, !ltl.property) -> ()
  // CHECK-NEXT: "verif.cover"(%[[P]], %[[T]]) : (i1, !ltl.property) -> ()
  "verif.cover"(%p, %t) : (i1, !ltl.property) -> ()
  // CHECK-NEXT: "verif.clocked_assume"(%[[P]], %[[CLK]], %[[F]]) <{edge = 0 : i32}> : (i1, i1, !ltl.property) -> ()
  "verif.clocked_assume"(%p, %clk, %f) <{edge = 0 : i32}> : (i1, i1, !ltl.property) -> ()
  // CHECK-NEXT: "verif.clocked_cover"(%[[P]], %[[CLK]], %[[T]]) <{edge = 0 : i32}> : (i1, i1, !ltl.property) -> ()
  "verif.clocked_cover"(%p, %clk, %t) <{edge = 0 : i32}> : (i1, i1, !ltl.property) -> ()
  // CHECK-NEXT: "func.return"
  return
}
