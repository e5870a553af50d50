// Registers that cannot matter: `stuck` keeps its initial value whatever the
// input, so the selector that reads it folds and `hidden` reaches no
// statement, nor does `free`. The verdict stays the one of the whole design,
// and the trace shows every register as the design runs.
// RUN: orvane-check %s --module reduce --depth 6 | FileCheck %s --check-prefix=HOLDS
// RUN: not orvane-check %s --module reduce --depth 7 | FileCheck %s --check-prefix=FAILS
// RUN: not orvane-check %s --module reduce --depth 7 --solver z3 | FileCheck %s --check-prefix=FAILS

// HOLDS: PASS reduce (module, depth 6)
// FAILS: FAIL reduce (module, depth 7)
// FAILS-NEXT: violated: late_is_0 at step 6
// FAILS-NEXT: step 0: inputs x={{0x[0-9a-f]+}} registers stuck=0x0 t=0x0 late=0x0 hidden=0x0 free=0x0
// FAILS: step 5: inputs {{.*}} registers stuck=0x0 t=0x5 late=0x0 hidden=0x5 free=0x5
// FAILS-NEXT: step 6: inputs {{.*}} registers stuck=0x0 t=0x6 late=0x1 hidden=0x6 free=0x6
hw.module @reduce {
^bb0(%clk: !seq.clock, %x: i8):
  %zero = hw.constant 0 : i8
  %one = hw.constant 1 : i8
  %five = hw.constant 5 : i8
  %stuck_next = arith.andi %stuck, %x : i8
  %stuck = seq.compreg %stuck_next, %clk initial 0 : i8
  // `late` stays 0 for six cycles: it only looks constant.
  %t_next = arith.addi %t, %one : i8
  %t = seq.compreg %t_next, %clk initial 0 : i8
  %at_five = arith.cmpi eq, %t, %five : i8
  %late_next = arith.select %at_five, %one, %late : i8
  %late = seq.compreg %late_next, %clk initial 0 : i8
  %hidden_next = arith.addi %hidden, %one : i8
  %hidden = seq.compreg %hidden_next, %clk initial 0 : i8
  %free_next = arith.addi %free, %one : i8
  %free = seq.compreg %free_next, %clk initial 0 : i8
  %is_stuck = arith.cmpi eq, %stuck, %zero : i8
  %seen = arith.select %is_stuck, %late, %hidden : i8
  %ok = arith.cmpi eq, %seen, %zero : i8
  verif.assert %ok label "late_is_0" : i1
}
