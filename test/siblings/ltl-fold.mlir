// Folds of the temporal operations: only what is plainly the same sequence.
// RUN: orvane-opt %s --canonicalize | FileCheck %s

// CHECK-LABEL: func.func @identities
// CHECK-SAME: (%[[A:.+]]: i1, %[[S:.+]]: !ltl.sequence, %[[P:.+]]: !ltl.property)
func.func @identities(%a: i1, %s: !ltl.sequence, %p: !ltl.property) {
  %0 = ltl.delay %s, 0 : !ltl.sequence
  %1 = ltl.delay %s, 0, 0 : !ltl.sequence
  %2 = ltl.concat %s : !ltl.sequence
  %3 = ltl.repeat %s, 1 : !ltl.sequence
  %4 = ltl.and %s : !ltl.sequence
  %5 = ltl.or %p : !ltl.property
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[P]] : !ltl.property
  verif.assert %0 : !ltl.sequence
  verif.assert %1 : !ltl.sequence
  verif.assert %2 : !ltl.sequence
  verif.assert %3 : !ltl.sequence
  verif.assert %4 : !ltl.sequence
  verif.assert %5 : !ltl.property
  return
}

// An i1 is a sequence of one cycle but not a value of the sequence type, and
// a wait, a range or more than one repetition is another sequence: these stay.
// CHECK-LABEL: func.func @kept
func.func @kept(%a: i1, %s: !ltl.sequence) {
  // CHECK: ltl.delay %{{.+}}, 0 : i1
  %0 = ltl.delay %a, 0 : i1
  // CHECK: ltl.delay %{{.+}}, 0, 1 : !ltl.sequence
  %1 = ltl.delay %s, 0, 1 : !ltl.sequence
  // CHECK: ltl.concat %{{.+}} : i1
  %2 = ltl.concat %a : i1
  // CHECK: ltl.repeat %{{.+}}, 1, 1 : !ltl.sequence
  %3 = ltl.repeat %s, 1, 1 : !ltl.sequence
  // CHECK: ltl.repeat %{{.+}}, 2 : !ltl.sequence
  %4 = ltl.repeat %s, 2 : !ltl.sequence
  // CHECK: ltl.and %{{.+}} : i1
  %5 = ltl.and %a : i1
  verif.assert %0 : !ltl.sequence
  verif.assert %1 : !ltl.sequence
  verif.assert %2 : !ltl.sequence
  verif.assert %3 : !ltl.sequence
  verif.assert %4 : !ltl.sequence
  verif.assert %5 : !ltl.sequence
  return
}
