// Registers and statements on clocks other than the design clock. A constant
// clock never ticks; a clock made from a signal ticks where the signal rises
// between two cycles; the trace shows the registers as they are, never what
// the checker adds to decide them.
// RUN: not orvane-check %s --module constant --depth 4 | FileCheck %s --check-prefix=CONST
// RUN: not orvane-check %s --module signal --depth 4 | FileCheck %s --check-prefix=SIGNAL
// RUN: not orvane-check %s --module signal --depth 4 --solver z3 | FileCheck %s --check-prefix=SIGNAL
// RUN: orvane-check %s --module never --depth 6 | FileCheck %s --check-prefix=NEVER
// RUN: not orvane-check %s --module falling --depth 4 | FileCheck %s --check-prefix=FALLING
// RUN: not orvane-check %s --module through --depth 4 | FileCheck %s --check-prefix=THROUGH
// RUN: orvane-check %s --module held --depth 4 | FileCheck %s --check-prefix=HELD
// RUN: %status 2 orvane-check %s --module inverted 2>&1 | FileCheck %s --check-prefix=INVERTED
// RUN: %status 2 orvane-check %s --module gated 2>&1 | FileCheck %s --check-prefix=GATED
// RUN: %status 2 orvane-check %s --module self 2>&1 | FileCheck %s --check-prefix=SELF

// The register keeps a free start value; the statement is checked where %x
// rises, first at cycle 1.
// CONST: FAIL constant (module, depth 4)
// CONST-NEXT: violated: r_zero at step 1
// CONST-NEXT: step 0: inputs x=0 registers r=[[R:0x[0-9a-f]+]]
// CONST-NEXT: step 1: inputs x=1 registers r=[[R]]
// CONST-NOT: orvane
hw.module @constant {
^bb0(%x: i1):
  %ck = seq.const_clock low
  %zero = hw.constant 0 : i4
  %r = seq.compreg %zero, %ck : i4
  %ok = arith.cmpi eq, %r, %zero : i4
  verif.clocked_assert %ok, posedge %x label "r_zero" : i1
}

// The register counts the rising edges of %en.
// SIGNAL: FAIL signal (module, depth 4)
// SIGNAL-NEXT: violated: below_2 at step 3
// SIGNAL-NEXT: step 0: inputs en=0 registers r=0x0
// SIGNAL-NEXT: step 1: inputs en=1 registers r=0x1
// SIGNAL-NEXT: step 2: inputs en=0 registers r=0x1
// SIGNAL-NEXT: step 3: inputs en=1 registers r=0x2
hw.module @signal {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i4
  %ck = seq.to_clock %en
  %n = arith.addi %r, %one : i4
  %r = seq.compreg %n, %ck initial 0 : i4
  %two = hw.constant 2 : i4
  %ok = arith.cmpi ult, %r, %two : i4
  verif.assert %ok label "below_2" : i1
}

// A constant clock, inverted or not, ticks neither a register nor a
// statement.
// NEVER: PASS never (module, depth 6)
hw.module @never {
^bb0(%clk: !seq.clock, %d: i4):
  %lo = seq.const_clock low
  %hi = seq.clock_inv %lo
  %r = seq.compreg %d, %hi initial 5 : i4
  %five = hw.constant 5 : i4
  %ok = arith.cmpi eq, %r, %five : i4
  verif.assert %ok label "five" : i1
  %f = hw.constant false
  %l = seq.from_clock %hi
  verif.clocked_assert %f, edge %l label "unchecked" : i1
}

// An inverted signal clock latches where the signal falls.
// FALLING: FAIL falling (module, depth 4)
// FALLING-NEXT: violated: zero at step 1
// FALLING-NEXT: step 0: inputs en=1 registers r=0x0
// FALLING-NEXT: step 1: inputs en=0 registers r=0x1
hw.module @falling {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i4
  %zero = hw.constant 0 : i4
  %c = seq.to_clock %en
  %ck = seq.clock_inv %c
  %n = arith.addi %r, %one : i4
  %r = seq.compreg %n, %ck initial 0 : i4
  %ok = arith.cmpi eq, %r, %zero : i4
  verif.assert %ok label "zero" : i1
}

// A statement's clock is followed through every conversion: this one is on
// the design clock and checked from cycle 0.
// THROUGH: FAIL through (module, depth 4)
// THROUGH-NEXT: violated: never_ok at step 0
hw.module @through {
^bb0(%clk: !seq.clock, %x: i1):
  %f = hw.constant false
  %l = seq.from_clock %clk
  %c2 = seq.to_clock %l
  %l2 = seq.from_clock %c2
  verif.clocked_assert %f, posedge %l2 label "never_ok" : i1
}

// A register on a clock made from another register's bit: %t latches %in
// where %s's low bit rises, and %s counts every cycle.
// HELD: PASS held (module, depth 4)
hw.module @held {
^bb0(%clk: !seq.clock, %in: i4):
  %one = hw.constant 1 : i4
  %sn = arith.addi %s, %one : i4
  %s = seq.compreg %sn, %clk initial 0 : i4
  %bit = arith.trunci %s : i4 to i1
  %sc = seq.to_clock %bit
  %t = seq.compreg %s, %sc initial 0 : i4
  // %s's bit rises into cycles 1 and 3, where %t takes %s of cycles 0 and 2.
  %two = hw.constant 2 : i4
  %hi = arith.cmpi ule, %t, %two : i4
  verif.assert %hi label "t_le_2" : i1
}

// INVERTED: ERROR inverted
// INVERTED-NEXT: clocks.mlir:[[# @LINE + 4]]:{{[0-9]+}}: the register is clocked on the inverted design clock
hw.module @inverted {
^bb0(%clk: !seq.clock, %d: i4):
  %ci = seq.clock_inv %clk
  %r = seq.compreg %d, %ci : i4
}

// GATED: ERROR gated
// GATED-NEXT: clocks.mlir:[[# @LINE + 3]]:{{[0-9]+}}: a clock computed from the design clock (a gated clock) is not supported by the checker
hw.module @gated {
^bb0(%clk: !seq.clock, %en: i1, %d: i4):
  %l = seq.from_clock %clk
  %g = arith.andi %l, %en : i1
  %gc = seq.to_clock %g
  %r = seq.compreg %d, %gc : i4
}

// SELF: ERROR self
// SELF-NEXT: clocks.mlir:[[# @LINE + 5]]:{{[0-9]+}}: the register's clock depends on its own value within a cycle
hw.module @self {
^bb0(%clk: !seq.clock, %d: i1):
  %n = arith.xori %r, %d : i1
  %c = seq.to_clock %r
  %r = seq.compreg %n, %c : i1
}
