// A counter that can first be 10 at step 19: bound 19 holds, 20 fails.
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
