// RUN: orvane-opt %s --split-input-file --verify-diagnostics
// RUN: not orvane-opt %s --split-input-file 2>&1 | FileCheck %s --check-prefix=LOC

// Properties dictionaries whose entries are of the wrong class. Each message
// names the property and the offending attribute.

func.func @bound() -> i1 {
  // expected-error @below {{Invalid attribute `bound` in property conversion: "5"}}
  %r = "verif.bmc"() <{bound = "5", initial_values = [], num_regs = 0 : i32}> ({}, {}, {}) : () -> i1
  return %r : i1
}

// -----

func.func @initial_values() -> i1 {
  // expected-error @below {{Invalid attribute `initial_values` in property conversion: {}}}
  %r = "verif.bmc"() <{bound = 5 : i32, initial_values = {}, num_regs = 0 : i32}> ({}, {}, {}) : () -> i1
  return %r : i1
}

// -----

func.func @num_regs() -> i1 {
  // expected-error @below {{Invalid attribute `num_regs` in property conversion: [0]}}
  %r = "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = [0]}> ({}, {}, {}) : () -> i1
  return %r : i1
}

// -----

func.func @format_string() -> !hw.string {
  // expected-error @below {{Invalid attribute `formatString` in property conversion: 5 : i8}}
  %s = "verif.format_verilog_string"() <{formatString = 5 : i8}> : () -> !hw.string
  return %s : !hw.string
}

// -----

func.func @async(%c: i1) -> i1 {
  // A boolean is an integer attribute of type i1; an i8 one is refused.
  // expected-error @below {{Invalid attribute `async` in property conversion: 1 : i8}}
  %r = "verif.has_been_reset"(%c, %c) <{async = 1 : i8}> : (i1, i1) -> i1
  return %r : i1
}

// -----

func.func @no_properties(%s: !hw.string) {
  // expected-error @below {{this operation does not support properties}}
  "verif.print"(%s) <{}> : (!hw.string) -> ()
  return
}

// -----

// Diagnostics of the custom forms point at the offending token: the edge, and
// the attribute dictionary for inherent attributes written there.
func.func @positions(%p: i1, %clk: i1) {
  // LOC: properties-errors.mlir:[[@LINE+2]]:28: error: {{.*}}invalid edge attribute specification: "rising"
  // expected-error @below {{invalid edge attribute specification}}
  verif.clocked_assert %p, "rising" %clk : i1
  return
}

// -----

func.func @dictionary_position(%p: i1) {
  // LOC: properties-errors.mlir:[[@LINE+2]]:19: error: {{.*}}'verif.assert' op attribute 'label'
  // expected-error @below {{'verif.assert' op attribute 'label' failed to satisfy constraint: string attribute}}
  verif.assert %p {label = 5 : i32} : i1
  return
}
