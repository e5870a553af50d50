// RUN: orvane-opt %s --split-input-file --verify-diagnostics
// RUN: not orvane-opt %S/Inputs/label-override.mlir 2>&1 | FileCheck %s --check-prefix=LABEL
// RUN: not orvane-opt %S/Inputs/empty-sym.mlir 2>&1 | FileCheck %s --check-prefix=EMPTY
// LABEL: label-override.mlir:2:29: error: custom op 'verif.assert' 'label' is given both
// EMPTY: empty-sym.mlir:1:1: error: 'verif.formal' op attribute 'sym_name' failed to satisfy constraint: string attribute that is not empty

// An inherent attribute given by its keyword or position and again in the
// attribute dictionary is refused, naming it, instead of the dictionary's
// value silently winning.
func.func @f(%p: i1, %c: i1, %r: i1) {
  // expected-error @below {{'label' is given both in the operation's form and in its attribute dictionary}}
  verif.clocked_cover %p, edge %c label "a" {label = "b"} : i1
  return
}

// -----

func.func @f(%p: i1, %c: i1) {
  // expected-error @below {{'edge' is given both}}
  verif.clocked_assert %p, posedge %c {edge = 1 : i32} : i1
  return
}

// -----

func.func @f(%c: i1, %r: i1) {
  // expected-error @below {{'async' is given both}}
  %a = verif.has_been_reset %c, async %r {async = false}
  return
}

// -----

verif.formal @t {} {
  // expected-error @below {{'name' is given both}}
  %x = verif.symbolic_value {name = "y"} : i32
}

// -----

// expected-error @below {{'sym_name' is given both}}
verif.formal @a {} attributes {sym_name = "b"} {}

// -----

// Given in the dictionary alone, an inherent attribute is still read.
verif.formal @t {} {
  %p = verif.symbolic_value : i1
  verif.assert %p {label = "b"} : i1
}

// -----

// An empty symbol name would print as text that does not read back.
// expected-error @below {{'verif.simulation' op attribute 'sym_name' failed to satisfy constraint: string attribute that is not empty}}
verif.simulation @"" {} {
^bb0(%clk: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}

// -----

// expected-error @below {{'hw.module' op attribute 'sym_name' failed to satisfy constraint: string attribute that is not empty}}
hw.module @"" {}
