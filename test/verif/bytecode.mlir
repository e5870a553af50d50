// RUN: orvane-opt %s --emit-bytecode | orvane-opt --mlir-print-op-generic | FileCheck %s

// Every operation, with and without its optional properties, read back from
// bytecode.

func.func @statements(%p: i1, %en: i1, %clk: i1, %rst: i1, %x: i8) {
  // CHECK: "verif.assert"(%{{.+}}) : (i1) -> ()
  "verif.assert"(%p) : (i1) -> ()
  // CHECK: "verif.assert"(%{{.+}}) <{label = "a"}> : (i1, i1) -> ()
  "verif.assert"(%p, %en) <{label = "a"}> : (i1, i1) -> ()
  // CHECK: "verif.assume"(%{{.+}}) <{label = "b"}> : (i1) -> ()
  "verif.assume"(%p) <{label = "b"}> : (i1) -> ()
  // CHECK: "verif.cover"(%{{.+}}) {tag} : (i1) -> ()
  "verif.cover"(%p) {tag} : (i1) -> ()
  // CHECK: "verif.clocked_assert"(%{{.+}}) <{edge = 0 : i32, label = "c"}> : (i1, i1, i1) -> ()
  "verif.clocked_assert"(%p, %clk, %en) <{edge = 0 : i32, label = "c"}> : (i1, i1, i1) -> ()
  // CHECK: "verif.clocked_assume"(%{{.+}}) <{edge = 2 : i32}> : (i1, i1) -> ()
  "verif.clocked_assume"(%p, %clk) <{edge = 2 : i32}> : (i1, i1) -> ()
  // CHECK: "verif.clocked_cover"(%{{.+}}) <{edge = 1 : i32}> : (i1, i1) -> ()
  "verif.clocked_cover"(%p, %clk) <{edge = 1 : i32}> : (i1, i1) -> ()
  // CHECK: "verif.has_been_reset"(%{{.+}}) <{async = true}> : (i1, i1) -> i1
  %r0 = "verif.has_been_reset"(%clk, %rst) <{async = true}> : (i1, i1) -> i1
  // CHECK: "verif.has_been_reset"(%{{.+}}) <{async = false}> : (i1, i1) -> i1
  %r1 = "verif.has_been_reset"(%clk, %rst) <{async = false}> : (i1, i1) -> i1
  // CHECK: %[[S:.+]] = "verif.format_verilog_string"(%{{.+}}) <{formatString = "x=%d"}> : (i8) -> !hw.string
  %s = "verif.format_verilog_string"(%x) <{formatString = "x=%d"}> : (i8) -> !hw.string
  // CHECK: "verif.print"(%[[S]]) : (!hw.string) -> ()
  "verif.print"(%s) : (!hw.string) -> ()
  // CHECK: "verif.contract"(%{{.+}}) ({
  // CHECK: "verif.require"(%{{.+}}) <{label = "r"}> : (i1) -> ()
  // CHECK: "verif.ensure"(%{{.+}}) : (i1, i1) -> ()
  // CHECK: }) : (i8) -> i8
  %y = "verif.contract"(%x) ({
    "verif.require"(%p) <{label = "r"}> : (i1) -> ()
    "verif.ensure"(%p, %en) : (i1, i1) -> ()
  }) : (i8) -> i8
  return
}

// CHECK: "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = 0 : i32}>
func.func @problems() -> (i1, i1) {
  %b = "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = 0 : i32}> ({
    "verif.yield"() : () -> ()
  }, {
    "verif.yield"() : () -> ()
  }, {
  ^bb0(%a: i8):
    "verif.yield"() : () -> ()
  }) : () -> i1
  // CHECK: "verif.lec"() ({
  %e = "verif.lec"() ({
  ^bb0(%a: i8):
    "verif.yield"(%a) : (i8) -> ()
  }, {
  ^bb0(%a: i8):
    "verif.yield"(%a) : (i8) -> ()
  }) : () -> i1
  // CHECK: "verif.refines"() ({
  "verif.refines"() ({
    "verif.yield"() : () -> ()
  }, {
    "verif.yield"() : () -> ()
  }) : () -> ()
  return %b, %e : i1, i1
}

// CHECK: "verif.simulation"() <{parameters = {depth = 3 : i32}, sym_name = "sim"}> ({
"verif.simulation"() <{parameters = {depth = 3 : i32}, sym_name = "sim"}> ({
^bb0(%clock: !seq.clock, %init: i1):
  "verif.yield"(%init, %init) : (i1, i1) -> ()
}) : () -> ()

// CHECK: "verif.formal"() <{parameters = {}, sym_name = "t"}> ({
// CHECK: "verif.symbolic_value"() <{name = "v"}> : () -> i1
// CHECK: "verif.symbolic_value"() : () -> i8
"verif.formal"() <{parameters = {}, sym_name = "t"}> ({
  %v = "verif.symbolic_value"() <{name = "v"}> : () -> i1
  %w = "verif.symbolic_value"() : () -> i8
  "verif.assert"(%v) : (i1) -> ()
}) : () -> ()
