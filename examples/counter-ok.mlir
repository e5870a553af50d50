// A decimal digit: a counter that counts the enabled cycles from 0 to 9 and
// wraps to 0. The assertion holds at every cycle, and the cover shows that 9
// is reached (after nine enabled cycles).
//
//   build/bin/orvane-check examples/counter-ok.mlir --module digit --depth 24
hw.module @digit {
^bb0(%clk: !seq.clock, %en: i1):
  %zero = hw.constant 0 : i4
  %one = hw.constant 1 : i4
  %nine = hw.constant 9 : i4
  %at_nine = arith.cmpi eq, %count, %nine : i4
  %inc = arith.addi %count, %one : i4
  %wrapped = arith.select %at_nine, %zero, %inc : i4
  %next = arith.select %en, %wrapped, %count : i4
  %count = seq.compreg %next, %clk initial 0 : i4
  %ok = arith.cmpi ule, %count, %nine : i4
  verif.assert %ok label "digit_le_9" : i1
  verif.cover %at_nine label "reaches_9" : i1
}
