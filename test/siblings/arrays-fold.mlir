// RUN: orvane-opt %s --canonicalize | FileCheck %s

// CHECK-LABEL: func.func @folds
// CHECK-SAME: (%[[A:[^:]+]]: !hw.array<i4, i8>, %[[I:[^:]+]]: i4, %[[J:[^:]+]]: i4, %[[V:[^:]+]]: i8, %[[W:[^:]+]]: i8)
func.func @folds(%a: !hw.array<i4, i8>, %i: i4, %j: i4, %v: i8, %w: i8)
    -> (i8, i8, i8, i8, i8, !hw.array<i4, i8>, !hw.array<i4, i8>, !hw.array<i4, i8>) {
  %c3 = hw.constant 3 : i4
  %c3b = arith.constant 3 : i4
  %c5 = hw.constant 5 : i4
  // CHECK: %[[WR:.+]] = hw.array_write %[[A]][%{{.+}}], %[[V]]
  %written = hw.array_write %a[%c3], %v : !hw.array<i4, i8>
  // Reads of a write at the same index, as one value or as equal constants.
  %r0 = hw.array_read %written[%c3] : !hw.array<i4, i8>
  %r1 = hw.array_read %written[%c3b] : !hw.array<i4, i8>
  // A read at another constant index reads under the write.
  // CHECK: %[[R2:.+]] = hw.array_read %[[A]][%{{.+}}] : !hw.array<i4, i8>
  %r2 = hw.array_read %written[%c5] : !hw.array<i4, i8>
  // A read at an index that may or may not be the written one stays.
  // CHECK: %[[R3:.+]] = hw.array_read %[[WR]][%[[J]]]
  %r3 = hw.array_read %written[%j] : !hw.array<i4, i8>
  // A read of a broadcast is the broadcast value.
  %all = hw.array_broadcast %w : !hw.array<i4, i8>
  %r4 = hw.array_read %all[%j] : !hw.array<i4, i8>
  // Writing back the element read at the same index changes nothing.
  %old = hw.array_read %a[%i] : !hw.array<i4, i8>
  %same = hw.array_write %a[%i], %old : !hw.array<i4, i8>
  // Writing it at another index does.
  // CHECK: %[[OLD:.+]] = hw.array_read %[[A]][%[[I]]]
  // CHECK: %[[MOVED:.+]] = hw.array_write %[[A]][%[[J]]], %[[OLD]]
  %moved = hw.array_write %a[%j], %old : !hw.array<i4, i8>
  // A second write to the same index hides the first.
  // CHECK: %[[TWICE:.+]] = hw.array_write %[[A]][%[[I]]], %[[W]]
  %first = hw.array_write %a[%i], %v : !hw.array<i4, i8>
  %twice = hw.array_write %first[%i], %w : !hw.array<i4, i8>
  // CHECK: return %[[V]], %[[V]], %[[R2]], %[[R3]], %[[W]], %[[A]], %[[MOVED]], %[[TWICE]]
  return %r0, %r1, %r2, %r3, %r4, %same, %moved, %twice
      : i8, i8, i8, i8, i8, !hw.array<i4, i8>, !hw.array<i4, i8>, !hw.array<i4, i8>
}
