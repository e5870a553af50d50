// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// CHECK-LABEL: func.func @values
func.func @values(%s: !ltl.sequence, %q: !ltl.property, %c: i1,
                  %str: !hw.typealias<"s2", !hw.typealias<"s1", !hw.string>>,
                  %clk: !seq.clock) {
  // CHECK: hw.constant 5 : i8
  %0 = hw.constant 5 : i8
  // CHECK: hw.constant true
  %1 = hw.constant true
  // CHECK: hw.constant false
  %2 = hw.constant false
  // CHECK: ltl.clock %{{.+}}, negedge %{{.+}} : !ltl.sequence
  %3 = ltl.clock %s, negedge %c : !ltl.sequence
  // CHECK: ltl.clock %{{.+}}, edge %{{.+}} : !ltl.property
  %4 = ltl.clock %q, edge %c : !ltl.property
  // CHECK: ltl.clock %{{.+}}, posedge %{{.+}} : i1
  %5 = ltl.clock %c, posedge %c : i1
  // CHECK: ltl.boolean_constant true
  %6 = ltl.boolean_constant true
  // The result kind follows the clocked input.
  // CHECK: verif.assert %{{.+}} : !ltl.sequence
  verif.assert %3 : !ltl.sequence
  // CHECK: verif.assert %{{.+}} : !ltl.property
  verif.assert %4 : !ltl.property
  // CHECK: verif.assert %{{.+}} : !ltl.sequence
  verif.assert %5 : !ltl.sequence
  return
}

// CHECK-LABEL: hw.module @ports attributes {note = "x"} {
// CHECK-NEXT: ^bb0(%{{.+}}: i1, %{{.+}}: !seq.clock):
hw.module @ports attributes {note = "x"} {
^bb0(%a: i1, %clk: !seq.clock):
  %x = hw.constant 1 : i4
}
