verif.simulation @counts_to_5 {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8
  %count = seq.compreg %next, %clock : i8
  %five = hw.constant 5 : i8
  %done = arith.cmpi eq, %count, %five : i8
  %ten = hw.constant 10 : i8
  %ok = arith.cmpi ult, %count, %ten : i8
  %s = verif.format_verilog_string "count=%0d\n"(%count) : i8
  verif.print %s
  verif.yield %done, %ok : i1, i1
}
verif.simulation @stops_too_late {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8
  %count = seq.compreg %next, %clock : i8
  %twelve = hw.constant 12 : i8
  %done = arith.cmpi eq, %count, %twelve : i8
  %ten = hw.constant 10 : i8
  %ok = arith.cmpi ult, %count, %ten : i8
  verif.yield %done, %ok : i1, i1
}
verif.simulation @asserts {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8
  %count = seq.compreg %next, %clock : i8
  %five = hw.constant 5 : i8
  %done = arith.cmpi eq, %count, %five : i8
  %three = hw.constant 3 : i8
  %ok = arith.cmpi ne, %count, %three : i8
  verif.assert %ok label "not_three" : i1
  %true = hw.constant true
  verif.yield %done, %true : i1, i1
}
