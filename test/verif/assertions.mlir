// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[P:.+]]: i1, %[[E:.+]]: i1, %[[S:.+]]: !ltl.sequence, %[[Q:.+]]: !ltl.property)
func.func @forms(%p: i1, %e: i1, %s: !ltl.sequence, %q: !ltl.property) {
  // CHECK-NEXT: verif.assert %[[P]] : i1
  verif.assert %p : i1
  // CHECK-NEXT: verif.assert %[[P]] if %[[E]] : i1
  verif.assert %p if %e : i1
  // CHECK-NEXT: verif.assert %[[P]] label "a" : i1
  verif.assert %p label "a" : i1
  // CHECK-NEXT: verif.assert %[[P]] if %[[E]] label "a" {x} : i1
  verif.assert %p if %e label "a" {x} : i1
  // An `if` without an operand leaves the enable out.
  // CHECK-NEXT: verif.assert %[[P]] : i1
  verif.assert %p if : i1
  // CHECK-NEXT: verif.assert %[[S]] : !ltl.sequence
  verif.assert %s : !ltl.sequence
  // CHECK-NEXT: verif.assert %[[Q]] if %[[E]] : !ltl.property
  verif.assert %q if %e : !ltl.property
  // CHECK-NEXT: verif.assume %[[P]] if %[[E]] : i1
  verif.assume %p if %e : i1
  // CHECK-NEXT: verif.assume %[[S]] label "s\22q" : !ltl.sequence
  verif.assume %s label "s\"q" : !ltl.sequence
  // CHECK-NEXT: verif.cover %[[P]] if %[[E]] label "c1" {tag = 1 : i64} : i1
  verif.cover %p if %e label "c1" {tag = 1 : i64} : i1
  // CHECK-NEXT: verif.cover %[[P]] : i1
  verif.cover %p if : i1
  // The generic form with a properties dictionary.
  // CHECK-NEXT: verif.assert %[[P]] label "g" : i1
  "verif.assert"(%p) <{label = "g"}> : (i1) -> ()
  // Unknown entries of the dictionary set nothing.
  // CHECK-NEXT: verif.cover %[[P]] : i1
  "verif.cover"(%p) <{other = "a"}> : (i1) -> ()
  // CHECK-NEXT: return
  return
}
