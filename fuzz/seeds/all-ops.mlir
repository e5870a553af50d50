func.func @statements(%p: i1, %en: i1, %clk: i1, %s: !ltl.sequence, %q: !ltl.property, %x: i8) {
  verif.assert %p if %en label "a1" : i1
  verif.assume %s if %en : !ltl.sequence
  verif.cover %q label "c1" : !ltl.property
  verif.clocked_assert %p if %en, posedge %clk label "a2" : i1
  verif.clocked_assume %s, negedge %clk : !ltl.sequence
  verif.clocked_cover %q, edge %clk : !ltl.property
  %t = hw.constant true
  %f = hw.constant false
  %c = ltl.clock %p, posedge %clk : i1
  %b = ltl.boolean_constant true
  verif.assert %c if %t : !ltl.sequence
  verif.assert %b if %f : !ltl.property
  %r = verif.has_been_reset %clk, sync %p
  %r2 = verif.has_been_reset %t, async %f
  %m = verif.format_verilog_string "x=%d y=%b"(%x, %p) : i8, i1
  verif.print %m
  %y:2 = verif.contract %p, %x : i1, i8 {
    verif.require %p if %en : i1
    verif.ensure %en label "e1" : i1
  }
  return
}
// -----
verif.formal @t {depth = 8 : i64} {
  %x = verif.symbolic_value : i1
  %0 = verif.symbolic_value name "a b" : i32
  %x_0 = verif.symbolic_value name "x" : i1
  verif.assert %x : i1
}
hw.module @m attributes {k = 1} {
^bb0(%a: i1, %clk: !seq.clock):
  %v = verif.symbolic_value : !hw.typealias<"s", !hw.string>
}
// -----
%r = verif.bmc bound 10 num_regs 1 initial_values [unit] init {
  %c = hw.constant false
  verif.yield %c : i1
} loop {
^bb0(%s: i1):
  verif.yield %s : i1
} circuit {
^bb0(%in: i8, %st: i1):
  verif.yield %st : i1
}
// -----
%eq = verif.lec : i1 first {
^bb0(%a: i8):
  verif.yield %a : i8
} second {
^bb0(%b: i8):
  verif.yield %b : i8
}
verif.refines first {
^bb0(%a: i1):
  verif.yield %a : i1
} second {
^bb0(%b: i1):
  verif.yield %b : i1
}
// -----
verif.simulation @sim {seed = 3 : i64} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}
// -----
func.func @generic(%p: i1, %c: i1) {
  "verif.clocked_cover"(%p, %c) <{edge = 2 : i32, label = "g"}> : (i1, i1) -> ()
  return
}
