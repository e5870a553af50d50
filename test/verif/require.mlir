// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// The canonicalizer leaves the statements alone, even on constants that
// would let it drop an assertion or its enable.
// RUN: orvane-opt %s --canonicalize | FileCheck %s --check-prefix=CANON

// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[P:.+]]: i1, %[[EN:.+]]: i1, %[[S:.+]]: !ltl.sequence, %[[Q:.+]]: !ltl.property)
func.func @forms(%p: i1, %en: i1, %s: !ltl.sequence, %q: !ltl.property) {
  // CHECK-NEXT: verif.contract {
  verif.contract {
    // CHECK-NEXT: verif.require %[[P]] : i1
    verif.require %p : i1
    // CHECK-NEXT: verif.ensure %[[P]] if %[[EN]] label "x" : i1
    verif.ensure %p if %en label "x" : i1
    // CHECK-NEXT: verif.require %[[S]] if %[[EN]] : !ltl.sequence
    verif.require %s if %en : !ltl.sequence
    // CHECK-NEXT: verif.ensure %[[Q]] label "q\22" {tag = 1 : i64} : !ltl.property
    verif.ensure %q label "q\"" {tag = 1 : i64} : !ltl.property
    // An `if` without an operand leaves the enable out.
    // CHECK-NEXT: verif.require %[[P]] : i1
    verif.require %p if : i1
    // CHECK-NEXT: verif.ensure %[[P]] label "g" : i1
    // GENERIC: "verif.ensure"(%{{.+}}) <{label = "g"}> : (i1) -> ()
    "verif.ensure"(%p) <{label = "g"}> : (i1) -> ()
  }
  // CHECK-NEXT: }
  // CHECK-NEXT: return
  return
}

// CANON-LABEL: func.func @constants
// CANON: verif.contract {
// CANON-NEXT: verif.require %{{.+}} if %[[F:.+]] : i1
// CANON-NEXT: verif.ensure %[[T:.+]] if %[[T]] : i1
// CANON-NEXT: verif.require %{{.+}} : !ltl.property
// CANON-NEXT: }
func.func @constants() {
  %t = hw.constant true
  %f = hw.constant false
  %b = ltl.boolean_constant true
  verif.contract {
    verif.require %t if %f : i1
    verif.ensure %t if %t : i1
    verif.require %b : !ltl.property
  }
  return
}
