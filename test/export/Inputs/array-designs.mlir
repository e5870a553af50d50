hw.module @memory {
^bb0(%clk: !seq.clock, %we: i1, %waddr: i4, %data: i8, %raddr: i4):
  %written = hw.array_write %mem[%waddr], %data : !hw.array<i4, i8>
  %next = arith.select %we, %written, %mem : !hw.array<i4, i8>
  %mem = seq.compreg %next, %clk initial 0 : !hw.array<i4, i8>
  %word = hw.array_read %mem[%raddr] : !hw.array<i4, i8>
  %c42 = hw.constant 42 : i8
  %ok = arith.cmpi ne, %word, %c42 : i8
  verif.assert %ok label "no_42" : i1
}
hw.module @copy {
^bb0(%clk: !seq.clock, %go: i1, %addr: i2):
  %c1 = hw.constant 1 : i4
  %all = hw.array_broadcast %c1 : !hw.array<i2, i4>
  %na = arith.select %go, %all, %a : !hw.array<i2, i4>
  %a = seq.compreg %na, %clk initial 0 : !hw.array<i2, i4>
  %nb = arith.select %go, %a, %b : !hw.array<i2, i4>
  %b = seq.compreg %nb, %clk initial 0 : !hw.array<i2, i4>
  %word = hw.array_read %b[%addr] : !hw.array<i2, i4>
  %c0 = hw.constant 0 : i4
  %ok = arith.cmpi eq, %word, %c0 : i4
  verif.assert %ok label "still_zero" : i1
}
