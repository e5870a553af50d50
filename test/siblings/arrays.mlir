// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// A memory with a write port and a read port; the register is used before
// it is defined, as a graph region allows.
// CHECK-LABEL: hw.module @memory
hw.module @memory {
^bb0(%clk: !seq.clock, %we: i1, %waddr: i4, %data: i8, %raddr: i4, %in: !hw.array<i4, i8>):
  // CHECK: %[[W:.+]] = hw.array_write %[[MEM:[^\[]+]][%{{.+}}], %{{.+}} : !hw.array<i4, i8>
  %written = hw.array_write %mem[%waddr], %data : !hw.array<i4, i8>
  // CHECK: %[[NEXT:.+]] = arith.select %{{.+}}, %[[W]], %[[MEM]] : !hw.array<i4, i8>
  %next = arith.select %we, %written, %mem : !hw.array<i4, i8>
  // CHECK: %[[MEM]] = seq.compreg %[[NEXT]], %{{.+}} : !hw.array<i4, i8>
  %mem = seq.compreg %next, %clk : !hw.array<i4, i8>
  // The literal is of the element width and prints signed, as for an i8.
  // CHECK: seq.compreg %[[NEXT]], %{{.+}} initial -1 : !hw.array<i4, i8>
  %ones = seq.compreg %next, %clk initial 255 : !hw.array<i4, i8>
  // CHECK: seq.compreg %{{.+}}, %{{.+}} initial 1 : !hw.array<i1, i1>
  %bit = seq.compreg %bitnext, %clk initial 1 : !hw.array<i1, i1>
  %bitnext = hw.array_broadcast %we : !hw.array<i1, i1>
  // CHECK: hw.array_read %[[MEM]][%{{.+}}] : !hw.array<i4, i8>
  %word = hw.array_read %mem[%raddr] : !hw.array<i4, i8>
  // CHECK: hw.array_eq %[[MEM]], %{{.+}} : !hw.array<i4, i8>
  %same = hw.array_eq %mem, %in : !hw.array<i4, i8>
  verif.assert %same : i1
}

// The widest index and element the type admits.
// CHECK-LABEL: func.func @widths
// CHECK-SAME: !hw.array<i30, i65536>
func.func @widths(%a: !hw.array<i30, i65536>, %i: i30) -> i65536 {
  // CHECK: hw.array_broadcast %{{.+}} : !hw.array<i30, i65536>
  %e = hw.array_read %a[%i] : !hw.array<i30, i65536>
  %b = hw.array_broadcast %e : !hw.array<i30, i65536>
  return %e : i65536
}
