// RUN: orvane-opt --lower-circuits-to-smt %s | FileCheck %s

// The counter of a bounded problem: one step function over the clock, the
// enable and the register, yielding the register's next value and the
// assertion's condition. Init and loop become functions of the state.
%result = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %en: i1 loc("en"), %count: i8):
  %one = hw.constant 1 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %en, %inc, %count : i8
  %limit = hw.constant 9 : i8
  %ok = arith.cmpi ule, %count, %limit : i8
  verif.assert %ok label "count_le_9" : i1
  verif.yield %next : i8
}
// CHECK-LABEL: func.func @bmc0_init() -> (!smt.bv<1> {check.result = "output"})
// CHECK:         smt.bv.constant #smt.bv<0> : !smt.bv<1>
// CHECK-LABEL: func.func @bmc0_loop(%{{.+}}: !smt.bv<1> {check.name = "arg0", check.port = "input"})
// CHECK:         smt.bv.not
// CHECK-LABEL: func.func @bmc0_circuit(
// CHECK-SAME:      %[[CLK:.+]]: !smt.bv<1> {check.name = "arg0", check.port = "clock"},
// CHECK-SAME:      %[[EN:.+]]: !smt.bv<1> {check.name = "en", check.port = "input"},
// CHECK-SAME:      %[[COUNT:.+]]: !smt.bv<8> {check.name = "reg0", check.port = "register"})
// CHECK-SAME:      -> (!smt.bv<8> {check.result = "next"}, !smt.bv<1> {check.label = "count_le_9", check.result = "assert"})
// CHECK:         %[[INC:.+]] = smt.bv.add %[[COUNT]], %{{.+}} : !smt.bv<8>
// CHECK:         %[[SEL:.+]] = smt.eq %[[EN]], %{{.+}} : !smt.bv<1>
// CHECK:         %[[NEXT:.+]] = smt.ite %[[SEL]], %[[INC]], %[[COUNT]] : !smt.bv<8>
// CHECK:         %[[LE:.+]] = smt.bv.cmp ule %[[COUNT]], %{{.+}} : !smt.bv<8>
// CHECK:         %[[BIT:.+]] = smt.ite %[[LE]], %{{.+}}, %{{.+}} : !smt.bv<1>
// CHECK:         return %[[NEXT]], %[[BIT]] : !smt.bv<8>, !smt.bv<1>

// Every arith operation of the vocabulary; subtraction is addition of the
// negation, extensions are concatenations, truncation an extraction.
// CHECK-LABEL: func.func @lec1_first
// CHECK-SAME:      %[[A:[^:]+]]: !smt.bv<4> {{.+}}, %[[B:[^:]+]]: !smt.bv<4>
// CHECK:         smt.bv.neg %[[B]]
// CHECK:         smt.bv.mul
// CHECK:         smt.bv.udiv
// CHECK:         smt.bv.sdiv
// CHECK:         smt.bv.urem
// CHECK:         smt.bv.srem
// CHECK:         smt.bv.and
// CHECK:         smt.bv.or
// CHECK:         smt.bv.xor
// CHECK:         smt.bv.shl
// CHECK:         smt.bv.lshr
// CHECK:         smt.bv.ashr
// CHECK:         smt.distinct %[[A]], %[[B]]
// CHECK:         smt.bv.cmp sge %[[A]], %[[B]]
// CHECK:         %[[Z:.+]] = smt.bv.constant #smt.bv<0> : !smt.bv<4>
// CHECK:         smt.bv.concat %[[Z]], %[[A]] : !smt.bv<4>, !smt.bv<4>
// CHECK:         %[[SIGN:.+]] = smt.bv.extract %[[A]] from 3 : (!smt.bv<4>) -> !smt.bv<1>
// CHECK:         %[[FILL:.+]] = smt.bv.repeat 4 times %[[SIGN]] : !smt.bv<1>
// CHECK:         smt.bv.concat %[[FILL]], %[[A]]
// CHECK:         smt.bv.extract %[[A]] from 0 : (!smt.bv<4>) -> !smt.bv<2>
// CHECK-LABEL: func.func @lec1_second
verif.lec first {
^bb0(%a: i4, %b: i4):
  %0 = arith.subi %a, %b : i4
  %1 = arith.muli %0, %b : i4
  %2 = arith.divui %1, %b : i4
  %3 = arith.divsi %2, %b : i4
  %4 = arith.remui %3, %b : i4
  %5 = arith.remsi %4, %b : i4
  %6 = arith.andi %5, %b : i4
  %7 = arith.ori %6, %b : i4
  %8 = arith.xori %7, %b : i4
  %9 = arith.shli %8, %b : i4
  %10 = arith.shrui %9, %b : i4
  %11 = arith.shrsi %10, %b : i4
  %c1 = arith.cmpi ne, %a, %b : i4
  %c2 = arith.cmpi sge, %a, %b : i4
  %z = arith.extui %a : i4 to i8
  %s = arith.extsi %a : i4 to i8
  %t = arith.trunci %a : i4 to i2
  verif.yield %11, %c1, %c2, %z, %s, %t : i4, i1, i1, i8, i8, i2
} second {
^bb0(%a: i4, %b: i4):
  %f = arith.constant false
  %z = arith.extui %a : i4 to i8
  %t = arith.trunci %a : i4 to i2
  verif.yield %a, %f, %f, %z, %z, %t : i4, i1, i1, i8, i8, i2
}

// A design: registers are state ports, a clocked statement returns its
// condition (with the enable folded in) and, after all conditions, its
// clock; values may be used
// before they are defined. The clock operations are bits.
// CHECK-LABEL: func.func @design_circuit(
// CHECK-SAME:      %[[C:[^:]+]]: !smt.bv<1> {check.name = "arg0", check.port = "clock"}
// CHECK-SAME:      %[[EN:[^:]+]]: !smt.bv<1> {check.name = "arg1", check.port = "input"}
// CHECK-SAME:      %[[R:[^:]+]]: !smt.bv<8> {check.name = "count", check.port = "register"}
// CHECK-SAME:      -> (!smt.bv<8> {check.result = "next"}, !smt.bv<1> {check.label = "c", check.result = "assert"}, !smt.bv<1> {check.label = "k", check.result = "cover"}, !smt.bv<1> {check.label = "c", check.result = "clock"})
// CHECK:         %[[INV:.+]] = smt.bv.not %[[C]] : !smt.bv<1>
// CHECK:         return %{{.+}}, %{{.+}}, %{{.+}}, %[[INV]] :
hw.module @design {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8 loc("count")
  %n = seq.clock_inv %clk
  %b = seq.from_clock %n
  %ok = arith.cmpi ne, %count, %one : i8
  verif.clocked_assert %ok if %en, negedge %b label "c" : i1
  %high = seq.const_clock high
  %hb = seq.from_clock %high
  %tc = seq.to_clock %hb
  %k = ltl.boolean_constant true
  verif.cover %k label "k" : !ltl.property
}

// A formal test: symbolic values are ports named after their names.
// CHECK-LABEL: func.func @symbolic_circuit(
// CHECK-SAME:      %{{.+}}: !smt.bv<8> {check.name = "x", check.port = "symbolic"})
verif.formal @symbolic {} {
  %x = verif.symbolic_value : i8
  %c = builtin.unrealized_conversion_cast %x : i8 to i8
  %zero = hw.constant 0 : i8
  %ne = arith.cmpi ne, %c, %zero : i8
  verif.assume %ne : i1
}

// A register on a clock made from a signal takes a fresh value every cycle,
// pinned by an assumption to its data input where the signal rose, to its
// previous value elsewhere; hidden registers keep the previous cycle.
// CHECK-LABEL: func.func @edges_circuit(
// CHECK-SAME:      check.name = "arg1", check.port = "input"
// CHECK-SAME:      check.name = "r.fresh", check.port = "input"
// CHECK-SAME:      check.name = "r", check.port = "register"
// CHECK-SAME:      check.name = "first_cycle", check.port = "register"
// CHECK-SAME:      check.name = "r.clock_before", check.port = "register"
// CHECK-SAME:      check.name = "r.data_before", check.port = "register"
// CHECK-SAME:      check.name = "r.before", check.port = "register"
// CHECK-SAME:      check.result = "assume"
hw.module @edges {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i4
  %ck = seq.to_clock %en
  %n = arith.addi %r, %one : i4
  %r = seq.compreg %n, %ck initial 0 : i4 loc("r")
}
