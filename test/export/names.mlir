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

// Words of C++ and SystemC that Verilator's model would clash with are made
// legal like reserved words.
// CHECK-LABEL: module cpp(
// CHECK-NEXT:    input logic delete_,
// CHECK-NEXT:    input logic switch_,
// CHECK-NEXT:    input logic goto_,
// CHECK-NEXT:    input logic sc_in_,
// CHECK-NEXT:    input logic uint8_t_
// CHECK-NEXT:  );
hw.module @cpp {
^bb0(%a: i1 loc("delete"), %b: i1 loc("switch"), %c: i1 loc("goto"), %d: i1 loc("sc_in"), %e: i1 loc("uint8_t")):
}

// A label keeps its name when an argument has it: the argument gives way.
// CHECK-LABEL: module label_first(
// CHECK-NEXT:    input logic en_1
// CHECK-NEXT:  );
// CHECK:         always_comb en: assert (en_1);
hw.module @label_first {
^bb0(%en: i1 loc("en")):
  verif.assert %en label "en" : i1
}

// Verilator renames identifiers of 128 characters or more; long symbols are
// cut and told apart by a hash of the whole name.
// CHECK-LABEL: // Formal test @hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
// CHECK-NEXT:  module hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh_{{[0-9a-f]+}};
// CHECK-LABEL: // Formal test @hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh
// CHECK-NEXT:  module hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh_{{[0-9a-f]+}};
verif.formal @hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh {} {
}
verif.formal @hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh {} {
}

// Symbols in comments and strings are escaped: nothing in them ends the
// comment or the string, or becomes a directive.
// CHECK-LABEL: // Simulation harness @a\0A\60define SYNTHESIS\0A*/ 100%
// CHECK-NEXT:  module a__define_SYNTHESIS____100_;
// CHECK:       $fatal(1, "harness a\\0A\\60define SYNTHESIS\\0A*/ 100%% failed");
verif.simulation @"a\0A`define SYNTHESIS\0A*/ 100%" {} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}
