// RUN: not orvane-check %s | FileCheck %s
// RUN: not orvane-check %s --json | FileCheck %s --check-prefix=JSON

// The counter of the docs: a clock that starts low and is inverted at every
// step rises between steps 2c-2 and 2c-1, so the count can first be 10 at
// step 19. Bound 19 holds; bound 20 fails there, and the trace shows it.

// CHECK: PASS {{.*}}bmc.mlir:[[@LINE+4]]:{{[0-9]+}} (bmc, bound 19)
// CHECK-NEXT: cover five reached at step 9
// CHECK-NEXT: cover two_hundred unreachable
// JSON: "bound": 19,
%holds = verif.bmc bound 19 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  %five = hw.constant 5 : i8
  %is5 = arith.cmpi eq, %count, %five : i8
  verif.cover %is5 label "five" : i1
  %c200 = hw.constant 200 : i8
  %is200 = arith.cmpi eq, %count, %c200 : i8
  verif.cover %is200 label "two_hundred" : i1
  verif.yield %next : i8
}
// JSON: "covers": [
// JSON-NEXT: {
// JSON-NEXT: "label": "five",
// JSON-NEXT: "reached": true,
// JSON-NEXT: "status": "reached",
// JSON-NEXT: "step": 9
// JSON-NEXT: },
// JSON-NEXT: {
// JSON-NEXT: "label": "two_hundred",
// JSON-NEXT: "reached": false
// JSON: "kind": "bmc",
// JSON: "status": "pass"

// CHECK: FAIL {{.*}}bmc.mlir:[[@LINE+7]]:{{[0-9]+}} (bmc, bound 20)
// CHECK-NEXT: violated: count_le_9 at step 19
// CHECK-NEXT: step 0: inputs {{.*}}en={{[01]}} registers {{.*}}count=0x0 clocks {{.*}}clk=0
// CHECK: step 19: inputs {{.*}}en={{[01]}} registers {{.*}}count=0xa clocks {{.*}}clk=1
// CHECK-NOT: step 20
// JSON: "bound": 20,
// JSON: "counterexample": {
%fails = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  verif.yield %next : i8
}
// JSON: "kind": "bmc",
// JSON: "status": "fail",
// JSON-NEXT: "step": 19,
// JSON-NEXT: "violated": "count_le_9"

// A register without an initial value may start anywhere: it fails at once.
// CHECK: FAIL {{.*}}bmc.mlir:[[@LINE+3]]:{{[0-9]+}} (bmc, bound 20)
// CHECK-NEXT: violated: count_le_9 at step 0
// CHECK-NEXT: step 0:
%free = verif.bmc bound 20 num_regs 1 initial_values [unit] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  verif.yield %next : i8
}

// Assumptions on the enable, immediate and at each edge of the clock. The
// count advances on the enable of the steps where the clock is low, so an
// assumption at the rising edges (clock high) leaves the violation in, and
// one at the falling edges rules out all but the first increment.
// CHECK: PASS {{.*}}bmc.mlir:[[@LINE+1]]:{{[0-9]+}} (bmc, bound 20)
%assumed = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %true = hw.constant true
  %off = arith.xori %en, %true : i1
  verif.assume %off : i1
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  verif.yield %next : i8
}
// CHECK: FAIL {{.*}}bmc.mlir:[[@LINE+2]]:{{[0-9]+}} (bmc, bound 20)
// CHECK-NEXT: violated: count_le_9 at step 19
%assumed_pos = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %true = hw.constant true
  %off = arith.xori %en, %true : i1
  %level = seq.from_clock %clk
  verif.clocked_assume %off, posedge %level : i1
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  verif.yield %next : i8
}
// CHECK: PASS {{.*}}bmc.mlir:[[@LINE+1]]:{{[0-9]+}} (bmc, bound 20)
%assumed_neg = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1, %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %true = hw.constant true
  %off = arith.xori %en, %true : i1
  %level = seq.from_clock %clk
  verif.clocked_assume %off, negedge %level : i1
  %limit = hw.constant 1 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_1" : i1
  verif.yield %next : i8
}

// Two clocks, a starting low and b starting high, both inverted at every
// step. Registers follow the first clock: r is c at steps 2c-1 and 2c, so
// r != 3 first fails at step 5, and at step 6 when checked at b's rising
// edges (the even steps).
// CHECK: FAIL {{.*}}bmc.mlir:[[@LINE+3]]:{{[0-9]+}} (bmc, bound 8)
// CHECK-NEXT: violated: immediate at step 5
// CHECK: step 5: {{.*}}r=0x3 clocks {{.*}}a=1 {{.*}}b=0
%two_clocks = verif.bmc bound 8 num_regs 1 initial_values [0 : i8] init {
  %lo = seq.const_clock low
  %hi = seq.const_clock high
  verif.yield %lo, %hi : !seq.clock, !seq.clock
} loop {
^bb0(%a: !seq.clock, %b: !seq.clock):
  %na = seq.clock_inv %a
  %nb = seq.clock_inv %b
  verif.yield %na, %nb : !seq.clock, !seq.clock
} circuit {
^bb0(%a: !seq.clock, %b: !seq.clock, %r: i8):
  %one = hw.constant 1 : i8
  %next = arith.addi %r, %one : i8
  %three = hw.constant 3 : i8
  %ok = arith.cmpi ne, %r, %three : i8
  verif.assert %ok label "immediate" : i1
  verif.yield %next : i8
}
// CHECK: FAIL {{.*}}bmc.mlir:[[@LINE+2]]:{{[0-9]+}} (bmc, bound 8)
// CHECK-NEXT: violated: at_b at step 6
%two_clocks_b = verif.bmc bound 8 num_regs 1 initial_values [0 : i8] init {
  %lo = seq.const_clock low
  %hi = seq.const_clock high
  verif.yield %lo, %hi : !seq.clock, !seq.clock
} loop {
^bb0(%a: !seq.clock, %b: !seq.clock):
  %na = seq.clock_inv %a
  %nb = seq.clock_inv %b
  verif.yield %na, %nb : !seq.clock, !seq.clock
} circuit {
^bb0(%a: !seq.clock, %b: !seq.clock, %r: i8):
  %one = hw.constant 1 : i8
  %next = arith.addi %r, %one : i8
  %three = hw.constant 3 : i8
  %ok = arith.cmpi ne, %r, %three : i8
  %level = seq.from_clock %b
  verif.clocked_assert %ok, posedge %level label "at_b" : i1
  verif.yield %next : i8
}

// Clocked assertions of `false` on each edge of a clock starting low (rising
// at odd steps) and of one starting high (rising at even steps): each fails
// at its first edge, never at step 0.
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: low_posedge at step 1
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: low_negedge at step 2
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: low_edge at step 1
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: high_posedge at step 2
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: high_negedge at step 1
// CHECK: FAIL {{.*}} (bmc, bound 4)
// CHECK-NEXT: violated: high_edge at step 1
// CHECK: PASS {{.*}} (bmc, bound 1)
%e1 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, posedge %l label "low_posedge" : i1
}
%e2 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, negedge %l label "low_negedge" : i1
}
%e3 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, edge %l label "low_edge" : i1
}
%e4 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock high
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, posedge %l label "high_posedge" : i1
}
%e5 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock high
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, negedge %l label "high_negedge" : i1
}
%e6 = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock high
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, edge %l label "high_edge" : i1
}
%e7 = verif.bmc bound 1 num_regs 0 initial_values [] init {
  %c = seq.const_clock high
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %f = hw.constant false
  %l = seq.from_clock %clk
  verif.clocked_assert %f, edge %l label "never_at_step_0" : i1
}

// CHECK: 4 passed, 11 failed
