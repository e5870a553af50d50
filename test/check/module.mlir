// A design checked over cycles: the count may rise by one per cycle, so it
// can first be 10 at cycle 10.
// RUN: orvane-check %s --module counter --depth 10 | FileCheck %s --check-prefix=HOLDS
// RUN: not orvane-check %s --module counter --depth 11 | FileCheck %s --check-prefix=FAILS
// RUN: not orvane-check %s --module counter --depth 11 --json | FileCheck %s --check-prefix=JSON
// RUN: not orvane-check %s --module unset --depth 3 | FileCheck %s --check-prefix=UNSET

// HOLDS: PASS counter (module, depth 10)
// HOLDS-NEXT: cover nine reached at step 9
// HOLDS-NEXT: 1 passed, 0 failed
// FAILS: FAIL counter (module, depth 11)
// FAILS-NEXT: violated: le_9 at step 10
// FAILS-NEXT: step 0: inputs {{.*}}en={{[01]}} registers {{.*}}count=0x0
// FAILS: step 10: inputs {{.*}}en={{[01]}} registers {{.*}}count=0xa
// FAILS-NOT: step 11
// JSON: "bound": 11,
// JSON: "kind": "module",
// JSON-NEXT: "name": "counter",
// JSON: "status": "fail",
// JSON-NEXT: "step": 10,
// JSON-NEXT: "violated": "le_9"
hw.module @counter {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "le_9" : i1
  %nine = arith.cmpi eq, %count, %limit : i8
  verif.cover %nine label "nine" : i1
}

// Without an initial value the register may start above the limit.
// UNSET: FAIL unset (module, depth 3)
// UNSET-NEXT: violated: le_9 at step 0
hw.module @unset {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %count = seq.compreg %next, %clk : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "le_9" : i1
}
