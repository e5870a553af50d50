// RUN: orvane-opt %s | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// An empty body is one empty block, printed as a pair of braces.
// CHECK-LABEL: {{^}}  verif.formal @empty {} {
// CHECK-NEXT: {{^}}  }
// GENERIC: "verif.formal"() <{parameters = {}, sym_name = "empty"}> ({
// GENERIC-NEXT: ^bb0:
// GENERIC-NEXT: }) : () -> ()
verif.formal @empty {} {}

// Parameters are free-form; other attributes follow `attributes`; a body
// may use a value defined later in it.
// CHECK-LABEL: {{^}}  verif.formal @full {depth = 8 : i64, mode = "bmc"} attributes {sym_visibility = "private", tag} {
// CHECK-NEXT: {{^}}    verif.assert %[[P:.+]] : i1
// CHECK-NEXT: {{^}}    %[[P]] = verif.symbolic_value : i1
// CHECK-NEXT: {{^}}  }
verif.formal @full {depth = 8 : i64, mode = "bmc"} attributes {sym_visibility = "private", tag} {
  verif.assert %p : i1
  %p = verif.symbolic_value : i1
}

// A symbolic value in the generic form, without a name, gets a number.
// CHECK-LABEL: {{^}}  verif.formal @generic_body {} {
// CHECK-NEXT: {{^}}    %0 = verif.symbolic_value : i1
// CHECK-NEXT: {{^}}    verif.assert %0 : i1
verif.formal @generic_body {} { %x = "verif.symbolic_value"() : () -> i1 verif.assert %x : i1 }
