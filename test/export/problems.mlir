// Formal tests, bounded model checking problems and simulation harnesses.
// RUN: orvane-translate --export-verilog %s | FileCheck %s
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv
// Bytecode input exports the same text.
// RUN: orvane-opt --emit-bytecode %s -o %t.mlirbc
// RUN: orvane-translate --export-verilog %s -o %t.text.sv
// RUN: orvane-translate --export-verilog %t.mlirbc -o %t.bc.sv
// RUN: diff %t.text.sv %t.bc.sv

// Symbolic values are constant for the formal tools; registers on the
// test's symbolic clock tick on every step there.
// CHECK-LABEL: // Formal test @sequential, depth 4
// CHECK-NEXT:  module sequential;
// CHECK-NEXT:  `ifdef FORMAL
// CHECK-NEXT:    (* anyconst *) logic clock;
// CHECK-NEXT:  `else
// CHECK-NEXT:    // A simulator has no symbolic values: zero stands in.
// CHECK-NEXT:    logic clock = 1'h0;
// CHECK-NEXT:  `endif
// CHECK-NEXT:  `ifdef FORMAL
// CHECK-NEXT:    (* anyconst *) logic [3:0] x;
// CHECK-NEXT:  `else
// CHECK-NEXT:    // A simulator has no symbolic values: zero stands in.
// CHECK-NEXT:    logic [3:0] x = 4'h0;
// CHECK-NEXT:  `endif
// CHECK:         logic [3:0] acc = 4'h0;
// CHECK:       `ifdef FORMAL
// CHECK-NEXT:    always @($global_clock) acc <= sum;
// CHECK-NEXT:  `else
// CHECK-NEXT:    always_ff @(posedge clock) acc <= sum;
// CHECK-NEXT:  `endif
verif.formal @sequential {depth = 4 : i64} {
  %clk = verif.symbolic_value : !seq.clock loc("clock")
  %x = verif.symbolic_value : i4
  %sum = arith.addi %acc, %x : i4 loc("sum")
  %acc = seq.compreg %sum, %clk initial 0 : i4 loc("acc")
  %ok = arith.cmpi ne, %acc, %x : i4
  verif.assert %ok : i1
}

// Clocks start as `init` says and toggle on the global clock when `loop`
// inverts them; inputs are fresh at every step; registers take their next
// value on the first clock's rising edge, and start at their initial value
// or, for `unit`, anywhere.
// CHECK-LABEL: // Bounded model checking problem, bound 6
// CHECK-NEXT:  module bmc_0;
// CHECK-NEXT:    logic clk = 1'b1;
// CHECK-NEXT:    logic steady = 1'b0;
// CHECK-NEXT:  `ifdef FORMAL
// CHECK-NEXT:    (* anyseq *) logic [1:0] in2;
// CHECK-NEXT:  `else
// CHECK-NEXT:    logic [1:0] in2 = 2'h0;
// CHECK-NEXT:  `endif
// CHECK-NEXT:    logic [1:0] reg0 = 2'h3;
// CHECK-NEXT:    logic [1:0] reg1;
// CHECK:       `ifdef FORMAL
// CHECK-NEXT:    always @($global_clock) clk <= !clk;
// CHECK-NEXT:  `endif
// CHECK-NOT:   steady <=
// CHECK:         always_ff @(posedge clk) reg0 <= in2;
// CHECK-NEXT:    always_ff @(posedge clk) reg1 <= reg0;
// CHECK-NEXT:  endmodule
verif.bmc bound 6 num_regs 2 initial_values [-1 : i2, unit] init {
  %h = seq.const_clock high
  %l = seq.const_clock low
  %z = hw.constant 0 : i4
  verif.yield %h, %l, %z : !seq.clock, !seq.clock, i4
} loop {
^bb0(%c: !seq.clock, %d: !seq.clock, %n: i4):
  %i = seq.clock_inv %c
  verif.yield %i, %d, %n : !seq.clock, !seq.clock, i4
} circuit {
^bb0(%clk: !seq.clock, %steady: !seq.clock loc("steady"), %in: i2, %r0: i2, %r1: i2):
  %ok = arith.cmpi ne, %r0, %r1 : i2
  verif.assert %ok : i1
  verif.yield %in, %in, %r0 : i2, i2, i2
}

// The harness drives its clock, holds `init` for the first cycle, prints at
// each rising edge, stops when `done` is high there and fails when `success`
// is low then. No statement is evaluated after that cycle, and the tool's
// own lines start on a line of their own.
// CHECK-LABEL: // Simulation harness @count_to_5
// CHECK-NEXT:  module count_to_5;
// CHECK-NEXT:    logic clock = 1'b0;
// CHECK-NEXT:    logic init = 1'b1;
// CHECK-NEXT:    logic finished = 1'b0;
// CHECK:         always_ff @(posedge clock) count <= next;
// CHECK:         always_comb if (!finished) below_10: assert (ok);
// CHECK-NEXT:    always @(posedge clock) init <= 1'b0;
// CHECK-NEXT:  `ifndef SYNTHESIS
// CHECK-NEXT:  `ifndef FORMAL
// CHECK-NEXT:    always #1 clock <= ~clock;
// CHECK-NEXT:    always @(posedge clock) begin
// CHECK-NEXT:      $display("count=%0d", count);
// CHECK-NEXT:      $write("then ");
// CHECK-NEXT:      if (done) begin
// CHECK-NEXT:        finished <= 1'b1;
// CHECK-NEXT:        $write("\n");
// CHECK-NEXT:        if (!ok) $fatal(1, "harness count_to_5 failed");
// CHECK-NEXT:        $finish;
// CHECK-NEXT:      end
// CHECK-NEXT:    end
// CHECK-NEXT:  `endif
// CHECK-NEXT:  `endif
// CHECK-NEXT:  endmodule
verif.simulation @count_to_5 {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8 loc("next")
  %count = seq.compreg %next, %clock initial 0 : i8 loc("count")
  %five = hw.constant 5 : i8
  %done = arith.cmpi eq, %count, %five : i8 loc("done")
  %ten = hw.constant 10 : i8
  %ok = arith.cmpi ult, %count, %ten : i8 loc("ok")
  verif.assert %ok label "below_10" : i1
  %s = verif.format_verilog_string "count=%0d\n"(%count) : i8
  verif.print %s
  %then = verif.format_verilog_string "then "() :
  verif.print %then
  verif.yield %done, %ok : i1, i1
}
