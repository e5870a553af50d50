// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// Registers may use values defined after them: the module is a graph region.
// CHECK-LABEL: hw.module @counter
hw.module @counter {
^bb0(%clk: !seq.clock, %b: i1):
  %one = hw.constant 1 : i8
  // CHECK: %[[NEXT:.+]] = arith.addi %[[COUNT:.+]], %{{.+}} : i8
  %next = arith.addi %count, %one : i8
  // Initial values print signed, as MLIR prints integers; i1 prints 0 or 1.
  // CHECK: %[[COUNT]] = seq.compreg %[[NEXT]], %{{.+}} initial -1 : i8
  %count = seq.compreg %next, %clk initial 255 : i8
  // CHECK: seq.compreg %[[NEXT]], %{{.+}} initial -128 : i8
  %min = seq.compreg %next, %clk initial -128 : i8
  // CHECK: seq.compreg %[[NEXT]], %{{.+}} : i8
  %free = seq.compreg %next, %clk : i8
  // CHECK: seq.compreg %{{.+}}, %{{.+}} initial 1 : i1
  %bit = seq.compreg %b, %clk initial 1 : i1
  // CHECK: seq.compreg %{{.+}}, %{{.+}} initial 18446744073709551616 : i66
  %wide0 = hw.constant 0 : i66
  %wide = seq.compreg %wide0, %clk initial 18446744073709551616 : i66
}

// CHECK-LABEL: func.func @clocks
func.func @clocks(%b: i1) -> (i1, !seq.clock, !seq.clock) {
  // CHECK: seq.const_clock high
  %h = seq.const_clock high
  // CHECK: seq.const_clock low
  %l = seq.const_clock low
  // CHECK: seq.to_clock %{{.+}}
  %t = seq.to_clock %b
  // CHECK: seq.from_clock %{{.+}}
  %f = seq.from_clock %t
  // CHECK: seq.clock_inv %{{.+}}
  %n = seq.clock_inv %h
  return %f, %n, %l : i1, !seq.clock, !seq.clock
}
