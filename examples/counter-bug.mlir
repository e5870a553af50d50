// The same decimal digit with an off-by-one: it wraps after 10 instead of
// after 9, so ten enabled cycles take it to 10 and the assertion fails at
// cycle 10. The checker prints the counterexample: the enable at each cycle
// and the count it leads to.
//
//   build/bin/orvane-check examples/counter-bug.mlir --module digit --depth 24
hw.module @digit {
^bb0(%clk: !seq.clock, %en: i1):
  %zero = hw.constant 0 : i4
  %one = hw.constant 1 : i4
  %nine = hw.constant 9 : i4
  %ten = hw.constant 10 : i4
  %at_ten = arith.cmpi eq, %count, %ten : i4
  %inc = arith.addi %count, %one : i4
  %wrapped = arith.select %at_ten, %zero, %inc : i4
  %next = arith.select %en, %wrapped, %count : i4
  %count = seq.compreg %next, %clk initial 0 : i4
  %ok = arith.cmpi ule, %count, %nine : i4
  verif.assert %ok label "digit_le_9" : i1
}
