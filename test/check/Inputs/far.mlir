// A counter whose assertion fails only after four billion cycles: no engine
// ends by itself.
hw.module @far {
^bb0(%clk: !seq.clock):
  %one = hw.constant 1 : i32
  %next = arith.addi %count, %one : i32
  %count = seq.compreg %next, %clk initial 0 : i32
  %far = hw.constant 4000000000 : i32
  %ok = arith.cmpi ult, %count, %far : i32
  verif.assert %ok label "not_far" : i1
}
