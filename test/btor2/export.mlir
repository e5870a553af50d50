// A design written by hand: statements on the design clock, enables, SSA
// names as symbols.
// RUN: orvane-translate --export-btor2 %s | FileCheck %s
// RUN: orvane-translate --export-btor2 %s | orvane-translate --import-btor2 | not orvane-check - --module design --depth 11 2>&1 | FileCheck %s --check-prefix=CHECKED

// CHECK:      1 sort bitvec 1
// CHECK-NEXT: 2 input 1 en
// CHECK-NEXT: 3 sort bitvec 4
// CHECK-NEXT: 4 state 3 count
// CHECK-NEXT: 5 zero 3
// CHECK-NEXT: 6 init 3 4 5
// CHECK-NEXT: 7 one 3
// CHECK-NEXT: 8 add 3 4 7 inc
// CHECK-NEXT: 9 ite 3 2 8 4 next
// CHECK-NEXT: 10 constd 3 9
// CHECK-NEXT: 11 ulte 1 4 10 ok
// CHECK-NEXT: 12 and 1 2 -11
// CHECK-NEXT: 13 bad 12 le_9
// CHECK-NEXT: 14 ones 3
// CHECK-NEXT: 15 neq 1 4 14 not_full
// CHECK-NEXT: 16 bad -15 not_full
// CHECK-NEXT: 17 next 3 4 9
hw.module @counter {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i4
  %inc = arith.addi %count, %one : i4
  %next = arith.select %en, %inc, %count : i4
  %count = seq.compreg %next, %clk initial 0 : i4
  %limit = hw.constant 9 : i4
  %ok = arith.cmpi ule, %count, %limit : i4
  verif.assert %ok if %en label "le_9" : i1
  %full = hw.constant 15 : i4
  %not_full = arith.cmpi ne, %count, %full : i4
  %c = seq.from_clock %clk
  verif.clocked_assert %not_full, posedge %c label "not_full" : i1
}
// CHECKED: FAIL design (module, depth 11)
// CHECKED-NEXT: violated: le_9 at step 10
