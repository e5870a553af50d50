// A pass keeps its status and exit 0 when nothing was checked, or when no
// run satisfies the assumptions, but says so; the first step K at which no
// run satisfies the assumptions of steps 0..K is named. Bounded and proved
// alike.
// RUN: orvane-check %s --engine bmc | FileCheck %s
// RUN: orvane-check %s | FileCheck %s --check-prefix=PROVE
// RUN: orvane-check %s --engine bmc --json | FileCheck %s --check-prefix=JSON

// CHECK: PASS nothing (formal, depth 4; nothing to check: no assertion)
// PROVE: PROVED nothing (formal, depth 4; nothing to check: no assertion)
// JSON: "name": "nothing",
// JSON-NEXT: "note": "nothing to check",
// JSON-NEXT: "seconds"
// JSON-NEXT: "status": "pass"
verif.formal @nothing {depth = 4 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8
}

// A cover is something to check, even with no assertion.
// CHECK: PASS only_cover (formal, depth 4) {{[0-9.]+}}s{{$}}
// CHECK-NEXT: cover two reached at step 2
verif.formal @only_cover {depth = 4 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %two = hw.constant 2 : i8
  %is2 = arith.cmpi eq, %count, %two : i8
  verif.cover %is2 label "two" : i1
}

// The count reaches 3 at step 3, which the assumption rules out: runs end
// at step 2. The assertion at step 5 is never looked at by any run.
// CHECK: PASS ends_at_3 (formal, depth 8; vacuous: no run satisfies the assumptions beyond step 3)
// PROVE: PROVED ends_at_3 (formal, depth 8; vacuous: no run satisfies the assumptions beyond step 3)
// JSON: "name": "ends_at_3",
// JSON: "status": "pass",
// JSON-NEXT: "vacuous": true,
// JSON-NEXT: "vacuous_step": 3
verif.formal @ends_at_3 {depth = 8 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %three = hw.constant 3 : i8
  %five = hw.constant 5 : i8
  %not3 = arith.cmpi ne, %count, %three : i8
  verif.assume %not3 : i1
  %not5 = arith.cmpi ne, %count, %five : i8
  verif.assert %not5 label "not_5" : i1
}

// Unsatisfiable from the start, in a combinational problem too.
// CHECK: PASS never (formal; vacuous: no run satisfies the assumptions beyond step 0)
verif.formal @never {} {
  %a = verif.symbolic_value : i1
  %f = hw.constant false
  verif.assume %f : i1
  verif.assert %a : i1
}

// Assumptions that some run satisfies at every step are no news.
// CHECK: PASS satisfiable (formal, depth 6) {{[0-9.]+}}s{{$}}
// JSON: "name": "satisfiable",
// JSON-NOT: vacuous
// JSON: "status": "pass"
verif.formal @satisfiable {depth = 6 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %in = verif.symbolic_value : i8
  %count = seq.compreg %in, %clk initial 0 : i8
  %nine = hw.constant 9 : i8
  %small = arith.cmpi ult, %in, %nine : i8
  verif.assume %small : i1
  %ok = arith.cmpi ult, %count, %nine : i8
  verif.assert %ok : i1
}
// CHECK: 5 passed, 0 failed
