verif.simulation @memory_reads_back {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i4
  %zero = hw.constant 0 : i4
  %inc = arith.addi %addr, %one : i4
  %nextAddr = arith.select %init, %zero, %inc : i4
  %addr = seq.compreg %nextAddr, %clock : i4
  %data = arith.extui %addr : i4 to i8
  %three = hw.constant 3 : i8
  %value = arith.muli %data, %three : i8
  %written = hw.array_write %mem[%addr], %value : !hw.array<i4, i8>
  %next = arith.select %init, %mem, %written : !hw.array<i4, i8>
  %mem = seq.compreg %next, %clock initial 7 : !hw.array<i4, i8>
  %two = hw.constant 2 : i4
  %word = hw.array_read %mem[%two] : !hw.array<i4, i8>
  %c15 = hw.constant 15 : i4
  %done = arith.cmpi eq, %addr, %c15 : i4
  %six = hw.constant 6 : i8
  %seven = hw.constant 7 : i8
  %is6 = arith.cmpi eq, %word, %six : i8
  %is7 = arith.cmpi eq, %word, %seven : i8
  %ok = arith.ori %is6, %is7 : i1
  %s = verif.format_verilog_string "word=%0d\n"(%word) : i8
  verif.print %s
  verif.yield %done, %ok : i1, i1
}
