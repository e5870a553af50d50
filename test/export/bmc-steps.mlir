// A bounded problem of bound B is B steps of Yosys' formal flow on the
// exported text: the counter below can first reach 10 at step 19, on its
// tenth enabled rising edge, so 19 steps pass and 20 fail at step 19. The
// clocked assertion on the falling edge sees 10 first at step 20.
// RUN: orvane-translate --export-verilog %s -o %t.sv
// RUN: python3 %S/Inputs/svtools.py lint %t.sv
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv bmc_0 19 | FileCheck --check-prefix=PASS %s
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv bmc_0 20 | FileCheck --check-prefix=FAIL19 %s
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv bmc_1 20 | FileCheck --check-prefix=PASS %s
// RUN: python3 %S/Inputs/svtools.py bmc %t.sv bmc_1 21 | FileCheck --check-prefix=FAIL20 %s
// PASS: PASS
// FAIL19: FAIL step 19 count_le_9
// FAIL20: FAIL step 20 falling_le_9

%r1 = verif.bmc bound 20 num_regs 1 initial_values [0 : i8] init {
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

%r2 = verif.bmc bound 21 num_regs 1 initial_values [0 : i8] init {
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
  %level = seq.from_clock %clk
  verif.clocked_assert %ok, negedge %level label "falling_le_9" : i1
  verif.yield %next : i8
}
