// A design with memories written as BTOR2: the array sort after its index
// and element sorts, registers of array type as array states, and an array
// of one constant as a state that starts at it and keeps it. The text reads
// back.
// RUN: orvane-translate --export-btor2 %s | FileCheck %s
// RUN: orvane-translate --export-btor2 %s | orvane-translate --import-btor2 | FileCheck %s --check-prefix=BACK

// CHECK:      1 sort bitvec 1
// CHECK-NEXT: 2 input 1 we
// CHECK-NEXT: 3 sort bitvec 2
// CHECK-NEXT: 4 input 3 addr
// CHECK-NEXT: 5 sort bitvec 4
// CHECK-NEXT: 6 input 5 data
// CHECK-NEXT: 7 sort array 3 5
// CHECK-NEXT: 8 state 7 mem
// CHECK-NEXT: 9 ones 5
// CHECK-NEXT: 10 init 7 8 9
// CHECK-NEXT: 11 write 7 8 4 6 written
// CHECK-NEXT: 12 ite 7 2 11 8 next
// CHECK-NEXT: 13 zero 5
// CHECK-NEXT: 14 state 7 zeros
// CHECK-NEXT: 15 init 7 14 13
// CHECK-NEXT: 16 next 7 14 14
// CHECK-NEXT: 17 eq 1 8 14 same
// CHECK-NEXT: 18 read 5 8 4 word
// CHECK-NEXT: 19 neq 1 18 13 nonzero
// CHECK-NEXT: 20 or 1 17 19 cleared
// CHECK-NEXT: 21 bad -20
// CHECK-NEXT: 22 next 7 8 12
// CHECK-EMPTY:

// BACK: %mem = seq.compreg %{{.+}}, %clock initial -1 : !hw.array<i2, i4>
// BACK: %zeros = seq.compreg %zeros, %clock initial 0 : !hw.array<i2, i4>
// BACK: hw.array_eq %mem, %zeros : !hw.array<i2, i4>
hw.module @memory {
^bb0(%clk: !seq.clock, %we: i1, %addr: i2, %data: i4):
  %mem = seq.compreg %next, %clk initial 15 : !hw.array<i2, i4>
  %written = hw.array_write %mem[%addr], %data : !hw.array<i2, i4>
  %next = arith.select %we, %written, %mem : !hw.array<i2, i4>
  %zero = hw.constant 0 : i4
  %zeros = hw.array_broadcast %zero : !hw.array<i2, i4>
  %same = hw.array_eq %mem, %zeros : !hw.array<i2, i4>
  %word = hw.array_read %mem[%addr] : !hw.array<i2, i4>
  %nonzero = arith.cmpi ne, %word, %zero : i4
  %cleared = arith.ori %same, %nonzero : i1
  verif.assert %cleared : i1
}
