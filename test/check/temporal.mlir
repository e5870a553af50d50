// Temporal statements, decided through their monitors. An arbiter holds a
// request until it can grant it; a grant goes out when a request is pending
// and the arbiter is not busy. The property: every request is granted one
// to three cycles later.
// RUN: %status 1 orvane-check %s --module arbiter --depth 4 | FileCheck %s --check-prefix=FAILS
// RUN: %status 1 orvane-check %s --module arbiter --depth 4 --json | FileCheck %s --check-prefix=JSON
// RUN: orvane-check %s --module arbiter --depth 3 | FileCheck %s --check-prefix=SHORT
// RUN: orvane-check %s --module fair --depth 12 --engine kind | FileCheck %s --check-prefix=FAIR-PROVED
// RUN: orvane-check %s --module fair --engine pdr --prove --timeout 60 | FileCheck %s --check-prefix=FAIR-PDR
// RUN: orvane-check %s --module fair --depth 12 --solver z3 | FileCheck %s --check-prefix=FAIR
// The same failure through another solver, cvc5, reading SMT-LIB.
// RUN: %status 1 orvane-check %s --module arbiter --depth 4 --solver "cvc5 --incremental --lang smt2" | FileCheck %s --check-prefix=FAILS
// RUN: %status 1 orvane-check %s | FileCheck %s --check-prefix=FORMAL

// A request at cycle 0 is pending from cycle 1 on; busy at cycles 1, 2 and 3
// keeps it from being granted, and at cycle 3 the window has closed: the
// failure is certain there, not earlier.
// FAILS: FAIL arbiter (module, depth 4)
// FAILS-NEXT: violated: grant_window at step 3
// FAILS-NEXT: step 0: inputs req=1 busy={{[01]}} registers pending=0
// FAILS-NEXT: step 1: inputs req={{[01]}} busy=1 registers pending=1
// FAILS-NEXT: step 2: inputs req={{[01]}} busy=1 registers pending=1
// FAILS-NEXT: step 3: inputs req={{[01]}} busy=1 registers pending=1
// FAILS-NOT: step 4
// The second grant of a back-to-back pair comes at cycle 2 at the earliest.
// FAILS: cover back_to_back reached at step 2
// JSON: "covers": [
// JSON: "label": "back_to_back",
// JSON-NEXT: "reached": true,
// JSON-NEXT: "status": "reached",
// JSON-NEXT: "step": 2
// JSON: "status": "fail",
// JSON-NEXT: "step": 3,
// JSON-NEXT: "violated": "grant_window"
// Three cycles decide nothing: every attempt may still be granted.
// SHORT: PASS arbiter (module, depth 3)
hw.module @arbiter {
^bb0(%clk: !seq.clock, %req: i1, %busy: i1):
  %true = hw.constant true
  %idle = arith.xori %busy, %true : i1
  %gnt = arith.andi %pending, %idle : i1
  %ungranted = arith.xori %gnt, %true : i1
  %keep = arith.andi %pending, %ungranted : i1
  %next = arith.ori %req, %keep : i1
  %pending = seq.compreg %next, %clk initial 0 : i1
  %window = ltl.delay %gnt, 1, 2 : i1
  %p = ltl.implication %req, %window : i1, !ltl.sequence
  verif.assert %p label "grant_window" : !ltl.property
  %pair = ltl.concat %gnt, %gnt : i1, i1
  verif.cover %pair label "back_to_back" : !ltl.sequence
}

// With the arbiter never busy two cycles in a row (an assumption, itself
// temporal), every request is granted within two cycles.
// FAIR: PASS fair (module, depth 12)
// FAIR: 1 passed, 0 failed
// The monitor's registers are state like any other: k-induction proves the
// property at every cycle.
// FAIR-PROVED: PROVED fair (module, depth 12)
// FAIR-PROVED-NEXT: proof: k-induction, k 3
// FAIR-PROVED-NEXT: 1 passed (1 proved), 0 failed
// So does IC3/PDR, with an invariant over them.
// FAIR-PDR: PROVED fair (module, unbounded)
// FAIR-PDR-NEXT: proof: pdr, frame {{[0-9]+}}, {{[0-9]+}} invariant clauses
hw.module @fair {
^bb0(%clk: !seq.clock, %req: i1, %busy: i1):
  %true = hw.constant true
  %idle = arith.xori %busy, %true : i1
  %gnt = arith.andi %pending, %idle : i1
  %ungranted = arith.xori %gnt, %true : i1
  %keep = arith.andi %pending, %ungranted : i1
  %next = arith.ori %req, %keep : i1
  %pending = seq.compreg %next, %clk initial 0 : i1
  %rest = ltl.delay %idle, 1 : i1
  %short = ltl.implication %busy, %rest : i1, !ltl.sequence
  verif.assume %short label "busy_once" : !ltl.property
  %window = ltl.delay %gnt, 1, 2 : i1
  %p = ltl.implication %req, %window : i1, !ltl.sequence
  %c = seq.from_clock %clk
  verif.clocked_assert %p, posedge %c label "grant_window" : !ltl.property
}

// A formal test with a temporal statement is sequential: a handshake whose
// acknowledge follows its request by exactly two cycles, checked on
// `##[1:2]` (holds) and on `##1` (fails where the acknowledge is missing,
// the cycle after the request).
// FORMAL: PROVED handshake (formal, depth 8)
// FORMAL: FAIL too_soon (formal, depth 8)
// FORMAL-NEXT: violated: next_cycle at step 1
verif.formal @handshake {depth = 8 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %req = verif.symbolic_value {orvane.fresh} : i1
  %d1 = seq.compreg %req, %clk initial 0 : i1
  %ack = seq.compreg %d1, %clk initial 0 : i1
  %window = ltl.delay %ack, 1, 1 : i1
  %p = ltl.implication %req, %window : i1, !ltl.sequence
  %c = ltl.clock %p, posedge %clk_i1 : !ltl.property
  %clk_i1 = seq.from_clock %clk
  verif.assert %c label "within_two" : !ltl.property
}
verif.formal @too_soon {depth = 8 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %req = verif.symbolic_value {orvane.fresh} : i1
  %d1 = seq.compreg %req, %clk initial 0 : i1
  %ack = seq.compreg %d1, %clk initial 0 : i1
  %next = ltl.delay %ack, 1 : i1
  %p = ltl.implication %req, %next : i1, !ltl.sequence
  verif.assert %p label "next_cycle" : !ltl.property
}
