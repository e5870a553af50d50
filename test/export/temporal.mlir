// Temporal statements: written as their monitors (registers on the design
// clock and an immediate statement, which every tool reads), or with --sva
// as concurrent assertions.
// RUN: orvane-translate --export-verilog %s | FileCheck %s --check-prefix=MON
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv
// Yosys on the monitors and the checker on the input agree on the formal
// tests, step for step.
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv handshake 8 | FileCheck %s --check-prefix=HOLDS
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv too_soon 8 | FileCheck %s --check-prefix=FAILS
// RUN: not orvane-check %s | FileCheck %s --check-prefix=CHECKER
// So do they on a module, whose cycles are the formal tools' steps too.
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv arbiter 8 | FileCheck %s --check-prefix=ARBITER
// RUN: not orvane-check %s --module arbiter --depth 8 | FileCheck %s --check-prefix=ARBITER-CHECKER
// RUN: orvane-translate --export-verilog --sva %s | FileCheck %s --check-prefix=SVA

// The arbiter grants a pending request when it is not busy; every request
// is granted one to three cycles later, unless it stays busy.
// ARBITER: FAIL step 3
// ARBITER-CHECKER: FAIL arbiter (module, depth 8)
// ARBITER-CHECKER-NEXT: violated: grant_window at step 3
// MON-LABEL: module arbiter(
// The monitor's registers start at 0 and tick on the design clock, as the
// design's own registers do: at every step of the formal tools. They and
// the monitor's logic are named after the statement, whose label stays.
// MON-DAG:   logic grant_window_state = 1'h0;
// MON-DAG:   logic grant_window_state_1 = 1'h0;
// MON-DAG:   logic grant_window_state_2 = 1'h0;
// MON-DAG:   logic back_to_back_state = 1'h0;
// MON:       always @($global_clock) pending <= next;
// MON-NEXT:  `else
// MON-NEXT:  always_ff @(posedge clk) pending <= next;
// MON:       always @($global_clock) grant_window_state <= req;
// MON-NEXT:  `else
// MON-NEXT:  always_ff @(posedge clk) grant_window_state <= req;
// MON:       always @($global_clock) grant_window_state_1 <= [[STEP1:grant_window_and]];
// MON:       always @($global_clock) grant_window_state_2 <= [[STEP2:grant_window_and_1]];
// MON:       assign [[STEP1]] = grant_window_state & [[NOGNT:grant_window_not]];
// MON:       assign [[STEP2]] = grant_window_state_1 & [[NOGNT]];
// MON:       assign [[MISSED:grant_window_and_2]] = grant_window_state_2 & [[NOGNT]];
// MON:       assign [[OK:grant_window_not_1]] = [[MISSED]] ^ grant_window_true;
// MON-NEXT:  always_comb grant_window: assert ([[OK]]);
// The enable starts attempts.
// MON:       assign back_to_back_and = en & gnt;
// MON-NEXT:  `ifdef FORMAL
// MON-NEXT:  always @($global_clock) back_to_back_state <= back_to_back_and;
// MON-NEXT:  `else
// MON-NEXT:  always_ff @(posedge clk) back_to_back_state <= back_to_back_and;
// MON-NEXT:  `endif
// MON-NEXT:  assign back_to_back_and_1 = back_to_back_state & gnt;
// MON-NEXT:  always_comb back_to_back: cover (back_to_back_and_1);
// An unlabelled statement's monitor is named "monitor", its clock
// (`ltl.clock` or a clocked statement's) is the design clock.
// MON:       always @($global_clock) monitor_state <= req;
// MON:       always_comb assert (monitor_not_1);
// MON-NOT:   ltl
// MON:       endmodule

// A design's cycles are the formal tools' steps, as for its registers, and
// its clock's rising edges for simulators.
// SVA-LABEL: module arbiter(
// SVA:       always @($global_clock) pending <= next;
// SVA-NEXT:  `else
// SVA-NEXT:  always_ff @(posedge clk) pending <= next;
// SVA-NEXT:  `endif
// SVA-NEXT:  `ifdef FORMAL
// SVA-NEXT:  grant_window: assert property (@($global_clock) req |-> ##[1:3] gnt);
// SVA-NEXT:  `else
// SVA-NEXT:  grant_window: assert property (@(posedge clk) req |-> ##[1:3] gnt);
// SVA-NEXT:  `endif
// SVA-NEXT:  `ifdef FORMAL
// SVA-NEXT:  back_to_back: cover property (@($global_clock) en ##0 gnt ##1 gnt);
// SVA-NEXT:  `else
// SVA-NEXT:  back_to_back: cover property (@(posedge clk) en ##0 gnt ##1 gnt);
// SVA-NEXT:  `endif
// SVA-NEXT:  `ifdef FORMAL
// SVA-NEXT:  assign level = 1'b0;
// SVA-NEXT:  `else
// SVA-NEXT:  assign level = clk;
// SVA-NEXT:  `endif
// SVA-NEXT:  `ifdef FORMAL
// SVA-NEXT:  assert property (@($global_clock) req |-> ##[1:3] gnt);
// SVA-NEXT:  `else
// SVA-NEXT:  assert property (@(posedge clk) req |-> ##[1:3] gnt);
// SVA-NEXT:  `endif
// SVA-NEXT:  endmodule
hw.module @arbiter {
^bb0(%clk: !seq.clock loc("clk"), %req: i1 loc("req"), %busy: i1 loc("busy"),
     %en: i1 loc("en")):
  %true = hw.constant true
  %idle = arith.xori %busy, %true : i1
  %gnt = arith.andi %pending, %idle : i1 loc("gnt")
  %ungranted = arith.xori %gnt, %true : i1
  %keep = arith.andi %pending, %ungranted : i1
  %next = arith.ori %req, %keep : i1 loc("next")
  %pending = seq.compreg %next, %clk initial 0 : i1 loc("pending")
  %window = ltl.delay %gnt, 1, 2 : i1
  %p = ltl.implication %req, %window : i1, !ltl.sequence
  verif.assert %p label "grant_window" : !ltl.property
  %pair = ltl.concat %gnt, %gnt : i1, i1
  verif.cover %pair if %en label "back_to_back" : !ltl.sequence
  %level = seq.from_clock %clk loc("level")
  %k = ltl.clock %p, posedge %level : !ltl.property
  verif.assert %k : !ltl.property
}

// Every operator, as a concurrent assertion: parentheses where SystemVerilog
// binds otherwise, a delayed part of a concatenation folded into its delay.
// SVA-LABEL: module operators(
// SVA:      exact: assert property (@($global_clock) ##2 b);
// SVA-NEXT: `else
// SVA-NEXT: exact: assert property (@(posedge clk) ##2 b);
// SVA:      window: assert property (@($global_clock) a |-> ##[1:3] b);
// SVA-NEXT: `else
// SVA-NEXT: window: assert property (@(posedge clk) a |-> ##[1:3] b);
// SVA:      chain: cover property (@($global_clock) a ##1 b ##1 c);
// SVA-NEXT: `else
// SVA-NEXT: chain: cover property (@(posedge clk) a ##1 b ##1 c);
// SVA:      folded: cover property (@($global_clock) a ##[3:4] c);
// SVA-NEXT: `else
// SVA-NEXT: folded: cover property (@(posedge clk) a ##[3:4] c);
// SVA:      repeats: cover property (@($global_clock) a[*3] ##1 (a ##1 b ##1 c)[*2:4]);
// SVA-NEXT: `else
// SVA-NEXT: repeats: cover property (@(posedge clk) a[*3] ##1 (a ##1 b ##1 c)[*2:4]);
// SVA:      either: assert property (@($global_clock) (a or b) |-> ##2 b);
// SVA-NEXT: `else
// SVA-NEXT: either: assert property (@(posedge clk) (a or b) |-> ##2 b);
// SVA:      never: assert property (@($global_clock) not (a ##1 b ##1 c));
// SVA-NEXT: `else
// SVA-NEXT: never: assert property (@(posedge clk) not (a ##1 b ##1 c));
// SVA:      both: cover property (@($global_clock) en ##0 (a ##1 b ##1 c and a[*3]));
// SVA-NEXT: `else
// SVA-NEXT: both: cover property (@(posedge clk) en ##0 (a ##1 b ##1 c and a[*3]));
// SVA:      props: assume property (@($global_clock) en |-> ((a |-> ##[1:3] b) and ((a or b) |-> ##2 b)));
// SVA-NEXT: `else
// SVA-NEXT: props: assume property (@(posedge clk) en |-> ((a |-> ##[1:3] b) and ((a or b) |-> ##2 b)));
// SVA:      nested: assert property (@($global_clock) a |-> (a |-> ##[1:3] b));
// SVA-NEXT: `else
// SVA-NEXT: nested: assert property (@(posedge clk) a |-> (a |-> ##[1:3] b));
// SVA:      late: cover property (@($global_clock) en ##0 (##1 a ##1 b ##1 c));
// SVA-NEXT: `else
// SVA-NEXT: late: cover property (@(posedge clk) en ##0 (##1 a ##1 b ##1 c));
// SVA:      alternatives: assert property (@($global_clock) a or b ##1 c or 1'b0);
// SVA-NEXT: `else
// SVA-NEXT: alternatives: assert property (@(posedge clk) a or b ##1 c or 1'b0);
// The cycles of a design are its clock's, whatever edge a statement names.
// SVA:      falling: assert property (@($global_clock) a |-> ##[1:3] b);
// SVA-NEXT: `else
// SVA-NEXT: falling: assert property (@(posedge clk) a |-> ##[1:3] b);
// Statements on `i1` stay immediate.
// SVA-NEXT: `endif
// SVA-NEXT: always_comb plain: assert (a);
// SVA-NEXT: endmodule
hw.module @operators {
^bb0(%clk: !seq.clock loc("clk"), %a: i1 loc("a"), %b: i1 loc("b"),
     %c: i1 loc("c"), %en: i1 loc("en")):
  %d = ltl.delay %b, 2 : i1
  verif.assert %d label "exact" : !ltl.sequence
  %w = ltl.delay %b, 1, 2 : i1
  %i = ltl.implication %a, %w : i1, !ltl.sequence
  verif.assert %i label "window" : !ltl.property
  %s = ltl.concat %a, %b, %c : i1, i1, i1
  verif.cover %s label "chain" : !ltl.sequence
  %d3 = ltl.delay %c, 2, 1 : i1
  %f = ltl.concat %a, %d3 : i1, !ltl.sequence
  verif.cover %f label "folded" : !ltl.sequence
  %r = ltl.repeat %a, 3 : i1
  %r2 = ltl.repeat %s, 2, 2 : !ltl.sequence
  %rr = ltl.concat %r, %r2 : !ltl.sequence, !ltl.sequence
  verif.cover %rr label "repeats" : !ltl.sequence
  %o = ltl.or %a, %b : i1, i1
  %io = ltl.implication %o, %d : !ltl.sequence, !ltl.sequence
  verif.assert %io label "either" : !ltl.property
  %n = ltl.not %s : !ltl.sequence
  verif.assert %n label "never" : !ltl.property
  %ab = ltl.and %s, %r : !ltl.sequence, !ltl.sequence
  verif.cover %ab if %en label "both" : !ltl.sequence
  %pp = ltl.and %i, %io : !ltl.property, !ltl.property
  verif.assume %pp if %en label "props" : !ltl.property
  %nest = ltl.implication %a, %i : i1, !ltl.property
  verif.assert %nest label "nested" : !ltl.property
  %lead = ltl.delay %s, 1 : !ltl.sequence
  verif.cover %lead if %en label "late" : !ltl.sequence
  %bc = ltl.concat %b, %c : i1, i1
  %false = ltl.boolean_constant false
  %alt = ltl.or %a, %bc, %false : i1, !ltl.sequence, !ltl.property
  verif.assert %alt label "alternatives" : !ltl.property
  %level = seq.from_clock %clk
  verif.clocked_assert %i, negedge %level label "falling" : !ltl.property
  verif.assert %a label "plain" : i1
}

// A formal test's cycles are the formal tools' steps, as for its registers:
// its acknowledge follows a request by exactly two cycles.
// HOLDS: PASS
// FAILS: FAIL step 1 next_cycle
// CHECKER: PROVED handshake (formal, depth 8)
// CHECKER: FAIL too_soon (formal, depth 8)
// CHECKER-NEXT: violated: next_cycle at step 1
// MON-LABEL: module handshake;
// A fresh symbolic value takes a new value at every step.
// MON:       (* anyseq *) logic req;
// MON:       always @($global_clock) within_two_state <= req;
// MON:       always_comb within_two: assert (within_two_not_1);
// SVA-LABEL: module handshake;
// SVA:       always_ff @(posedge clk) ack <= reg_;
// SVA-NEXT:  `endif
// SVA-NEXT:  `ifdef FORMAL
// SVA-NEXT:  within_two: assert property (@($global_clock) req |-> ##[1:2] ack);
// SVA-NEXT:  `else
// SVA-NEXT:  within_two: assert property (@(posedge clk) req |-> ##[1:2] ack);
// SVA-NEXT:  `endif
verif.formal @handshake {depth = 8 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %req = verif.symbolic_value {orvane.fresh} : i1
  %d1 = seq.compreg %req, %clk initial 0 : i1
  %ack = seq.compreg %d1, %clk initial 0 : i1 loc("ack")
  %window = ltl.delay %ack, 1, 1 : i1
  %p = ltl.implication %req, %window : i1, !ltl.sequence
  verif.assert %p label "within_two" : !ltl.property
}
verif.formal @too_soon {depth = 8 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %req = verif.symbolic_value {orvane.fresh} : i1
  %d1 = seq.compreg %req, %clk initial 0 : i1
  %ack = seq.compreg %d1, %clk initial 0 : i1 loc("ack")
  %next = ltl.delay %ack, 1 : i1
  %p = ltl.implication %req, %next : i1, !ltl.sequence
  verif.assert %p label "next_cycle" : !ltl.property
}
