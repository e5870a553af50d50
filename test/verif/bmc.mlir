// RUN: orvane-opt %s --allow-unregistered-dialect | FileCheck %s
// RUN: orvane-opt %s --allow-unregistered-dialect | orvane-opt --allow-unregistered-dialect | FileCheck %s
// RUN: orvane-opt %s --allow-unregistered-dialect --mlir-print-op-generic | orvane-opt --allow-unregistered-dialect | FileCheck %s
// RUN: orvane-opt %s --allow-unregistered-dialect --emit-bytecode | orvane-opt --allow-unregistered-dialect | FileCheck %s
// RUN: orvane-opt %s --allow-unregistered-dialect --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// Each region written `{}` or without a terminator receives an operand-less
// yield, which the printer leaves out again.
// CHECK-LABEL: %{{.+}} = verif.bmc bound 5 num_regs 0 initial_values [] init {
// CHECK-NEXT:  } loop {
// CHECK-NEXT:  } circuit {
// CHECK-NEXT:  ^bb0(%{{.+}}: i8):
// CHECK-NEXT:  }
// GENERIC:      "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = 0 : i32}> ({
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }, {
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }, {
// GENERIC-NEXT: ^bb0(%{{.+}}: i8):
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }) : () -> i1
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {} loop {} circuit { ^bb0(%x: i8): }

// A clock argument counts wherever it stands in the circuit's arguments;
// the state still starts with the clock. Initial values are integers of any
// type (booleans too) or unit; other attributes go after `attributes`.
// CHECK-LABEL: verif.bmc bound 20 num_regs 4 initial_values [unit, 0 : i8, true, 5] attributes {tag = "t"} init {
// CHECK-NEXT:    %[[C:.+]] = "test.clock"() : () -> !seq.clock
// CHECK-NEXT:    %[[Z:.+]] = hw.constant 0 : i8
// CHECK-NEXT:    verif.yield %[[C]], %[[Z]] : !seq.clock, i8
// CHECK-NEXT:  } loop {
// CHECK-NEXT:  ^bb0(%[[LC:.+]]: !seq.clock, %[[LS:.+]]: i8):
// CHECK-NEXT:    verif.yield %[[LC]], %[[LS]] : !seq.clock, i8
// CHECK-NEXT:  } circuit {
// CHECK-NEXT:  ^bb0(%[[IN:.+]]: i8, %{{.+}}: !seq.clock):
// CHECK-NEXT:    verif.yield %[[IN]] : i8
// CHECK-NEXT:  }
%s = verif.bmc bound 20 num_regs 4 initial_values [unit, 0 : i8, true, 5] attributes {tag = "t"} init {
  %c = "test.clock"() : () -> !seq.clock
  %z = hw.constant 0 : i8
  verif.yield %c, %z : !seq.clock, i8
} loop {
^bb0(%c: !seq.clock, %state: i8):
  verif.yield %c, %state : !seq.clock, i8
} circuit {
^bb0(%in: i8, %clk: !seq.clock):
  verif.yield %in : i8
}

// The circuit's yield is not inspected. A bound above the signed range
// prints as its signless i32 value and reads back the same.
// CHECK-LABEL: verif.bmc bound -1 num_regs 0 initial_values [] init {
// CHECK:       } circuit {
// CHECK-NEXT:  ^bb0(%[[A:.+]]: i1, %[[B:.+]]: i8):
// CHECK-NEXT:    verif.yield %[[B]], %[[A]] : i8, i1
%t = verif.bmc bound 4294967295 num_regs 0 initial_values [] init {} loop {} circuit {
^bb0(%a: i1, %b: i8):
  verif.yield %b, %a : i8, i1
}
