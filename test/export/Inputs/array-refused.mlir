hw.module @port {
^bb0(%clk: !seq.clock, %in: !hw.array<i2, i4>):
}
hw.module @compare {
^bb0(%clk: !seq.clock, %go: i1):
  %c1 = hw.constant 1 : i4
  %all = hw.array_broadcast %c1 : !hw.array<i2, i4>
  %a = seq.compreg %all, %clk : !hw.array<i2, i4>
  %same = hw.array_eq %a, %all : !hw.array<i2, i4>
  verif.assert %same : i1
}
