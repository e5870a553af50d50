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
// For the formal tools a step is a cycle: registers on the design clock
// take their data input at every step.
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: always @($global_clock) count <= next;
// CHECK-NEXT: `else
// CHECK-NEXT: always_ff @(posedge clk) count <= next;
// CHECK-NEXT: `endif
// CHECK:      always @($global_clock) shadow <= count;
// CHECK:      always_ff @(posedge clk) shadow <= count;
// The design clock has no level of its own: it reads as low (high when
// inverted) for the formal tools.
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: assign level = 1'b0;
// CHECK-NEXT: `else
// CHECK-NEXT: assign level = clk;
// CHECK-NEXT: `endif
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: assign inv_level = 1'b1;
// CHECK-NEXT: `else
// CHECK-NEXT: assign inv_level = inv;
// CHECK-NEXT: `endif
// Immediate statements, guarded by their enable; labels are legal and kept.
// CHECK:      always_comb if (en) in_range: assert (ok);
// CHECK-NEXT: always_comb assume (ok);
// CHECK-NEXT: always_comb _2nd_cover: cover (ok);
// CHECK-NEXT: always_comb assert (1'b1);
// Statements on the design clock, on any edge and inverted or not, are
// checked at every cycle, the first included; simulators sample them at the
// edge that ends the cycle.
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb if (en) rises: assert (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge clk) if (en) rises: assert (ok);
// CHECK-NEXT: `endif
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb falls: assume (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge clk) falls: assume (ok);
// CHECK-NEXT: `endif
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb toggles: cover (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge clk) toggles: cover (ok);
// CHECK-NEXT: `endif
// Prints on the module's clock; a final newline makes it $display.
// CHECK-NEXT: always @(posedge clk) $display("count=%d \"q\"\\%b\t\001", count, en);
// CHECK-NEXT: always @(posedge clk) $write("no newline %% %m");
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
  %inv_level = seq.from_clock %inv loc("inv_level")
  %true = ltl.boolean_constant true
  verif.assert %ok if %en label "in_range" : i1
  verif.assume %ok : i1
  verif.cover %ok label "2nd cover" : i1
  verif.assert %true : !ltl.property
  verif.clocked_assert %ok if %en, posedge %level label "rises" : i1
  verif.clocked_assume %ok, negedge %inv_level label "falls" : i1
  verif.clocked_cover %ok, edge %level label "toggles" : i1
  %s = verif.format_verilog_string "count=%d \"q\"\\%b\t\01\n"(%count, %en) : i8, i1
  verif.print %s
  %t = verif.format_verilog_string "no newline %% %m"() :
  verif.print %t
}

// Statements on a signal are checked at the step where it has its edge, on
// that step's values, never at the first; either edge is both single edges
// for simulators.
// CHECK-LABEL: module strobe(
// CHECK-DAG:  logic past_valid = 1'b0;
// CHECK-DAG:  logic s_past;
// CHECK-DAG:  logic ns_past;
// CHECK:      always @($global_clock) past_valid <= 1'b1;
// CHECK:      always @($global_clock) s_past <= s;
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && !s_past && s) if (en) rises: assert (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge s) if (en) rises: assert (ok);
// CHECK-NEXT: `endif
// CHECK:      always @($global_clock) ns_past <= ns;
// CHECK:      `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && ns_past && !ns) falls: assume (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(negedge ns) falls: assume (ok);
// CHECK-NEXT: `endif
// CHECK-NEXT: `ifdef FORMAL
// CHECK-NEXT: always_comb if (past_valid && s_past != s) toggles: cover (ok);
// CHECK-NEXT: `else
// CHECK-NEXT: always @(posedge s) toggles: cover (ok);
// CHECK-NEXT: always @(negedge s) toggles_negedge: cover (ok);
// CHECK-NEXT: `endif
// A statement on a constant clock is never checked.
// CHECK-NEXT: // A statement on a constant clock is never checked.
// CHECK-NEXT: endmodule
hw.module @strobe {
^bb0(%clk: !seq.clock, %s: i1 loc("s"), %en: i1 loc("en"), %a: i8 loc("a")):
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %a, %limit : i8 loc("ok")
  %sc = seq.to_clock %s loc("sc")
  %nsc = seq.clock_inv %sc loc("nsc")
  %ns = seq.from_clock %nsc loc("ns")
  %off = seq.const_clock high
  %off_level = seq.from_clock %off loc("off_level")
  verif.clocked_assert %ok if %en, posedge %s label "rises" : i1
  verif.clocked_assume %ok, negedge %ns label "falls" : i1
  verif.clocked_cover %ok, edge %s label "toggles" : i1
  verif.clocked_assert %ok, posedge %off_level label "never" : i1
}
