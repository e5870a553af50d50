// RUN: orvane-opt %s | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// Nothing erases a contract, used or not, nor its statements.
// RUN: orvane-opt %s --canonicalize --cse | FileCheck %s --strict-whitespace

// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[X:.+]]: i8, %[[A:.+]]: i32, %[[B:.+]]: i1, %[[P:.+]]: i1, %[[EN:.+]]: i1)
func.func @forms(%x: i8, %a: i32, %b: i1, %p: i1, %en: i1) {
  // CHECK-NEXT: {{^}}    verif.contract {
  // CHECK-NEXT: {{^}}    }
  // GENERIC: "verif.contract"() ({
  // GENERIC-NEXT: ^bb0:
  // GENERIC-NEXT: }) : () -> ()
  verif.contract {}
  // CHECK-NEXT: {{^}}    %{{.+}} = verif.contract %[[X]] : i8 {
  // CHECK-NEXT: {{^}}    }
  // GENERIC: "verif.contract"(%{{.+}}) ({
  // GENERIC: }) : (i8) -> i8
  %y = verif.contract %x : i8 {}
  // Outer values, and a value defined later in the body.
  // CHECK-NEXT: {{^}}    %[[R:.+]]:2 = verif.contract %[[A]], %[[B]] : i32, i1 attributes {tag} {
  // CHECK-NEXT: {{^}}      verif.require %[[P]] : i1
  // CHECK-NEXT: {{^}}      verif.ensure %[[T:.+]] if %[[EN]] : !ltl.sequence
  // CHECK-NEXT: {{^}}      %[[T]] = ltl.clock %[[P]], posedge %[[EN]] : i1
  // CHECK-NEXT: {{^}}    }
  %r:2 = verif.contract %a, %b : i32, i1 attributes {tag} {
    verif.require %p : i1
    verif.ensure %t if %en : !ltl.sequence
    %t = ltl.clock %p, posedge %en : i1
  }
  // CHECK-NEXT: {{^}}    %{{.+}} = verif.contract %[[R]]#1 : i1 {
  %z = verif.contract %r#1 : i1 {}
  // CHECK-NEXT: {{^}}    }
  // CHECK-NEXT: {{^}}    return
  return
}
