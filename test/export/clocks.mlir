// The clock of a register in a design, followed back through the clock
// conversions: the design clock ticks at every step of the formal tools, a
// constant clock never, a clock made from a signal where the signal has its
// edge (after the inversions on the way).
// RUN: orvane-translate --export-verilog %s | FileCheck %s
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv
// The count is first 3 at step 3, where the statement on the falling edge of
// the design clock is checked like at every step.
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv ticks 5 | FileCheck --check-prefix=TICKS %s
// TICKS: FAIL step 3 below_3

// CHECK-LABEL: module sources(
// CHECK:      `ifdef FORMAL
// CHECK-NEXT:   logic [3:0] on_signal;
// CHECK-NEXT:   logic [3:0] on_signal_last = 4'h0;
// CHECK-NEXT:   logic [3:0] on_signal_input_last;
// CHECK-NEXT: `else
// CHECK-NEXT:   logic [3:0] on_signal = 4'h0;
// CHECK-NEXT: `endif

// CHECK:        always @($global_clock) on_chain <= d;
// CHECK-NEXT: `else
// CHECK-NEXT:   always_ff @(posedge chain) on_chain <= d;
// CHECK-NEXT: `endif

// A constant clock keeps the start value, or one free value for the run.
// CHECK:      `ifdef FORMAL
// CHECK-NEXT:   always @($global_clock) frozen <= frozen;
// CHECK-NEXT: `else
// CHECK-NEXT:   always_ff @(posedge lo) frozen <= d;
// CHECK-NEXT: `endif
// CHECK:        always @($global_clock) free <= free;

// A register on a signal's clock is, at a step where the clock has risen
// since the step before, the data input of the step before, and otherwise
// its own value of the step before.
// CHECK:        always @($global_clock) sc_past <= sc;
// CHECK:      `ifdef FORMAL
// CHECK-NEXT:   always @($global_clock) on_signal_last <= on_signal;
// CHECK-NEXT:   always @($global_clock) on_signal_input_last <= d;
// CHECK-NEXT:   assign on_signal = (past_valid && !sc_past && sc) ? on_signal_input_last : on_signal_last;
// CHECK-NEXT: `else
// CHECK-NEXT:   always_ff @(posedge sc) on_signal <= d;
// CHECK-NEXT: `endif
// Inverted, it takes its data input where the signal falls.
// CHECK:        assign on_falls = (past_valid && !nsc_past && nsc) ? on_falls_input_last : on_falls_last;
hw.module @sources {
^bb0(%clk: !seq.clock loc("clk"), %s: i1 loc("s"), %d: i4 loc("d")):
  %level = seq.from_clock %clk loc("level")
  %chain = seq.to_clock %level loc("chain")
  %on_chain = seq.compreg %d, %chain : i4 loc("on_chain")
  %lo = seq.const_clock low loc("lo")
  %frozen = seq.compreg %d, %lo initial 5 : i4 loc("frozen")
  %free = seq.compreg %d, %lo : i4 loc("free")
  %sc = seq.to_clock %s loc("sc")
  %on_signal = seq.compreg %d, %sc initial 0 : i4 loc("on_signal")
  %nsc = seq.clock_inv %sc loc("nsc")
  %on_falls = seq.compreg %d, %nsc : i4 loc("on_falls")
  %all = arith.xori %on_chain, %frozen : i4
  %all2 = arith.xori %all, %free : i4
  %all3 = arith.xori %all2, %on_signal : i4
  %all4 = arith.xori %all3, %on_falls : i4
  %zero = hw.constant 0 : i4
  %ok = arith.cmpi ne, %all4, %zero : i4
  verif.assert %ok label "nonzero" : i1
}

// A formal test's design clock is its symbolic clock: its registers take
// their data input at every step, and statements on it are checked at
// every step, the first included.
// CHECK-LABEL: module ticks;
// CHECK:        always @($global_clock) count <= inc;
// CHECK:        assign level = 1'b0;
// CHECK:        always_comb below_3: assert (ok);
// CHECK-NEXT: `else
// CHECK-NEXT:   always @(posedge clock) below_3: assert (ok);
// CHECK-NEXT: `endif
verif.formal @ticks {depth = 5 : i64} {
  %clk = verif.symbolic_value name "clock" : !seq.clock
  %one = hw.constant 1 : i4
  %inc = arith.addi %count, %one : i4 loc("inc")
  %count = seq.compreg %inc, %clk initial 0 : i4 loc("count")
  %level = seq.from_clock %clk loc("level")
  %three = hw.constant 3 : i4
  %ok = arith.cmpi ult, %count, %three : i4 loc("ok")
  verif.clocked_assert %ok, negedge %level label "below_3" : i1
}

// Without registers a formal test is one evaluation: every statement,
// clocked or not, is checked at it.
// CHECK-LABEL: module once;
// CHECK:        always_comb holds: assert (ok);
// CHECK:        always_comb constant: assert (ok);
verif.formal @once {} {
  %x = verif.symbolic_value : i4
  %ok = arith.cmpi ule, %x, %x : i4 loc("ok")
  %lo = seq.const_clock low
  %l = seq.from_clock %lo
  verif.clocked_assert %ok, posedge %x0 label "holds" : i1
  %x0 = arith.trunci %x : i4 to i1
  verif.clocked_assert %ok, edge %l label "constant" : i1
}
