// The temporal operations in their own form, generic and through bytecode.
// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// CHECK-LABEL: func.func @sequences
// GENERIC-LABEL: sym_name = "sequences"
func.func @sequences(%a: i1, %b: i1, %s: !ltl.sequence) {
  // CHECK: ltl.delay %{{.+}}, 1, 2 : i1
  // GENERIC: "ltl.delay"(%{{.+}}) <{delay = 1 : i64, length = 2 : i64}> : (i1) -> !ltl.sequence
  %0 = ltl.delay %a, 1, 2 : i1
  // CHECK: ltl.delay %{{.+}}, 3 : !ltl.sequence
  // GENERIC: "ltl.delay"(%{{.+}}) <{delay = 3 : i64}> : (!ltl.sequence) -> !ltl.sequence
  %1 = ltl.delay %s, 3 : !ltl.sequence
  // CHECK: ltl.concat %{{.+}}, %{{.+}}, %{{.+}} : i1, !ltl.sequence, !ltl.sequence
  %2 = ltl.concat %a, %0, %1 : i1, !ltl.sequence, !ltl.sequence
  // CHECK: ltl.repeat %{{.+}}, 2, 3 : i1
  // GENERIC: "ltl.repeat"(%{{.+}}) <{count = 2 : i64, more = 3 : i64}> : (i1) -> !ltl.sequence
  %3 = ltl.repeat %b, 2, 3 : i1
  // CHECK: ltl.repeat %{{.+}}, 4 : !ltl.sequence
  %4 = ltl.repeat %2, 4 : !ltl.sequence
  verif.cover %3 : !ltl.sequence
  verif.cover %4 : !ltl.sequence
  return
}

// And and or give a sequence of sequences and booleans, a property as soon
// as one input is a property.
// CHECK-LABEL: func.func @kinds
// GENERIC-LABEL: sym_name = "kinds"
func.func @kinds(%a: i1, %s: !ltl.sequence, %p: !ltl.property, %clk: i1) {
  // GENERIC: "ltl.and"(%{{.+}}, %{{.+}}) : (i1, !ltl.sequence) -> !ltl.sequence
  %0 = ltl.and %a, %s : i1, !ltl.sequence
  // GENERIC: "ltl.or"(%{{.+}}, %{{.+}}) : (!ltl.sequence, !ltl.property) -> !ltl.property
  %1 = ltl.or %0, %p : !ltl.sequence, !ltl.property
  // GENERIC: "ltl.and"(%{{.+}}, %{{.+}}, %{{.+}}) : (i1, i1, i1) -> !ltl.sequence
  %2 = ltl.and %a, %a, %a : i1, i1, i1
  // GENERIC: "ltl.not"(%{{.+}}) : (!ltl.sequence) -> !ltl.property
  %3 = ltl.not %0 : !ltl.sequence
  // GENERIC: "ltl.implication"(%{{.+}}, %{{.+}}) : (!ltl.sequence, !ltl.property) -> !ltl.property
  %4 = ltl.implication %2, %1 : !ltl.sequence, !ltl.property
  // GENERIC: "ltl.eventually"(%{{.+}}) : (i1) -> !ltl.property
  %5 = ltl.eventually %a : i1
  // CHECK: ltl.and %{{.+}}, %{{.+}} : i1, !ltl.sequence
  // CHECK: ltl.or %{{.+}}, %{{.+}} : !ltl.sequence, !ltl.property
  // CHECK: ltl.and %{{.+}}, %{{.+}}, %{{.+}} : i1, i1, i1
  // CHECK: ltl.not %{{.+}} : !ltl.sequence
  // CHECK: ltl.implication %{{.+}}, %{{.+}} : !ltl.sequence, !ltl.property
  // CHECK: ltl.eventually %{{.+}} : i1
  // The statements take them as they take any sequence or property, clocked
  // through ltl.clock or in their clocked form.
  // CHECK: verif.assert %{{.+}} : !ltl.property
  verif.assert %3 : !ltl.property
  %6 = ltl.clock %4, posedge %clk : !ltl.property
  // CHECK: verif.assume %{{.+}} : !ltl.property
  verif.assume %6 : !ltl.property
  // CHECK: verif.clocked_assert %{{.+}}, posedge %{{.+}} label "win" : !ltl.property
  verif.clocked_assert %4, posedge %clk label "win" : !ltl.property
  // CHECK: verif.clocked_cover %{{.+}}, negedge %{{.+}} : !ltl.sequence
  verif.clocked_cover %0, negedge %clk : !ltl.sequence
  verif.assert %5 : !ltl.property
  return
}
