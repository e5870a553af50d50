// Registers, statements and prints of a hardware module.
// RUN: orvane-translate --export-verilog %s | FileCheck %s
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv

// CHECK-LABEL: module counter(
// CHECK-NEXT:   input logic clk,
// CHECK-NEXT:   input logic en
// CHECK-NEXT: );
// Registers start at their initial value, read at their width.
// CHECK-DAG:  logic [7:0] count = 8'hFF;
// CHECK-DAG:  logic [7:0] shadow;
// CHECK-DAG:  logic past_valid = 1'b0;
// CHECK-DAG:  logic level_past;
// CHECK:      always_ff @(posedge clk) count <= next;
// CHECK:      always_ff @(posedge clk) shadow <= count;
// CHECK:      assign inv = ~clk;
// Immediate statements, guarded by their enable; labels are legal and kept.
// CHECK:      always_comb if (en) in_range: assert (ok);
// CHECK-NEXT: always_comb assume (ok);
// CHECK-NEXT: always_comb _2nd_cover: cover (ok);
// CHECK-NEXT: always_comb assert (1'b1);
// Clocked statements: on the step of the edge in the formal tools, in the
// usual clocked form otherwise; either edge is both single edges.
// CHECK:      always @($global_clock) past_valid <= 1'b1;
// CHECK:      always @($global_clock) level_past <= level;
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && !level_past && level) if (en) rises: assert (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge level) if (en) rises: assert (ok);
// CHECK-NEXT: `endif
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && level_past && !level) falls: assume (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(negedge level) falls: assume (ok);
// CHECK-NEXT: `endif
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && level_past != level) toggles: cover (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge level) toggles: cover (ok);
// CHECK-NEXT: always @(negedge level) toggles_negedge: cover (ok);
// CHECK-NEXT: `endif
// Prints on the module's clock; a final newline makes it $display.
// CHECK-NEXT: always @(posedge clk) $display("count=%d \"q\"\\%b\t\001", count, en);
// CHECK-NEXT: always @(posedge clk) $write("no newline");
hw.module @counter {
^bb0(%clk: !seq.clock loc("clk"), %en: i1 loc("en")):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8 loc("next")
  %count = seq.compreg %next, %clk initial -1 : i8 loc("count")
  %shadow = seq.compreg %count, %clk : i8 loc("shadow")
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8 loc("ok")
  %level = seq.from_clock %clk loc("level")
  %inv = seq.clock_inv %clk loc("inv")
  %true = ltl.boolean_constant true
  verif.assert %ok if %en label "in_range" : i1
  verif.assume %ok : i1
  verif.cover %ok label "2nd cover" : i1
  verif.assert %true : !ltl.property
  verif.clocked_assert %ok if %en, posedge %level label "rises" : i1
  verif.clocked_assume %ok, negedge %level label "falls" : i1
  verif.clocked_cover %ok, edge %level label "toggles" : i1
  %s = verif.format_verilog_string "count=%d \"q\"\\%b\t\01\n"(%count, %en) : i8, i1
  verif.print %s
  %t = verif.format_verilog_string "no newline"() :
  verif.print %t
}
