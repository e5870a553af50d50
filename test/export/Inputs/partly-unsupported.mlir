hw.module @fine {
^bb0(%a: i1):
  verif.assert %a : i1
}
hw.module @not_fine {
^bb0(%clk: i1, %rst: i1):
  %r = verif.has_been_reset %clk, async %rst
}
