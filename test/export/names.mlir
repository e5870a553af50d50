// Generated names: name locations, labels and symbols first, made legal,
// kept clear of SystemVerilog's reserved words and unique. Signals keep
// clear of module names too (a_b below), which Verilator asks for.
// RUN: orvane-translate --export-verilog %s | FileCheck %s
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv

// CHECK-LABEL: module module_(
// CHECK-NEXT:    input logic [3:0] in0,
// CHECK-NEXT:    input logic [3:0] wire_,
// CHECK-NEXT:    input logic [3:0] a_b_2,
// CHECK-NEXT:    input logic [3:0] _9lives,
// CHECK-NEXT:    input logic [3:0] in4
// CHECK-NEXT:  );
// CHECK-DAG:     logic [3:0] a_b_3;
// CHECK-DAG:     logic [3:0] addi;
// CHECK-DAG:     logic [3:0] addi_1;
// CHECK-DAG:     logic ok_2;
// Labels keep their names; the value that wanted one gives way.
// CHECK:         always_comb ok: assert (ok_2);
// CHECK-NEXT:    always_comb ok_1: assert (ok_2);
hw.module @module {
^bb0(%a: i4, %b: i4 loc("wire"), %c: i4 loc("a.b"), %d: i4 loc("9lives"), %e: i4):
  %x = arith.addi %a, %b : i4 loc("a.b")
  %y = arith.addi %x, %c : i4
  %z = arith.addi %y, %d : i4
  %ok = arith.cmpi ne, %z, %e : i4 loc("ok")
  verif.assert %ok label "ok" : i1
  verif.assert %ok label "ok" : i1
}

// Symbols that become the same identifier are told apart.
// CHECK-LABEL: module a_b;
// CHECK-LABEL: module a_b_1;
verif.formal @"a-b" {} {
}
verif.formal @"a+b" {} {
}
