// RUN: orvane-opt %s --split-input-file --verify-diagnostics

// expected-error @below {{array index type must be a signless integer of 1 to 30 bits, not 'i31'}}
func.func @wide_index(%a: !hw.array<i31, i8>) { return }

// -----

// expected-error @below {{array element type must be a signless integer of 1 to 65536 bits, not 'i65537'}}
func.func @wide_element(%a: !hw.array<i4, i65537>) { return }

// -----

// An array of arrays is not a memory of words.
// expected-error @below {{array element type must be a signless integer of 1 to 65536 bits, not '!hw.array<i2, i2>'}}
func.func @nested(%a: !hw.array<i4, !hw.array<i2, i2>>) { return }

// -----

// expected-error @below {{array index type must be a signless integer of 1 to 30 bits, not 'ui4'}}
func.func @signed_index(%a: !hw.array<ui4, i8>) { return }

// -----

// expected-error @below {{array index type must be a signless integer of 1 to 30 bits, not 'i0'}}
func.func @empty_index(%a: !hw.array<i0, i8>) { return }

// -----

func.func @read_index(%a: !hw.array<i4, i8>, %i: i3) -> i8 {
  // expected-error @below {{'hw.array_read' op failed to verify that index is the array's index type}}
  %e = "hw.array_read"(%a, %i) : (!hw.array<i4, i8>, i3) -> i8
  return %e : i8
}

// -----

func.func @read_result(%a: !hw.array<i4, i8>, %i: i4) -> i7 {
  // expected-error @below {{'hw.array_read' op failed to verify that result is the array's element type}}
  %e = "hw.array_read"(%a, %i) : (!hw.array<i4, i8>, i4) -> i7
  return %e : i7
}

// -----

func.func @write_value(%a: !hw.array<i4, i8>, %i: i4, %v: i9) {
  // expected-error @below {{'hw.array_write' op failed to verify that value is the array's element type}}
  %b = "hw.array_write"(%a, %i, %v) : (!hw.array<i4, i8>, i4, i9) -> !hw.array<i4, i8>
  return
}

// -----

func.func @write_result(%a: !hw.array<i4, i8>, %i: i4, %v: i8) {
  // expected-error @below {{'hw.array_write' op failed to verify that all of {array, result} have same type}}
  %b = "hw.array_write"(%a, %i, %v) : (!hw.array<i4, i8>, i4, i8) -> !hw.array<i3, i8>
  return
}

// -----

func.func @broadcast_value(%v: i4) {
  // expected-error @below {{'hw.array_broadcast' op failed to verify that value is the array's element type}}
  %b = "hw.array_broadcast"(%v) : (i4) -> !hw.array<i4, i8>
  return
}

// -----

func.func @eq_types(%a: !hw.array<i4, i8>, %b: !hw.array<i4, i7>) {
  // expected-error @below {{'hw.array_eq' op failed to verify that all of {lhs, rhs} have same type}}
  %e = "hw.array_eq"(%a, %b) : (!hw.array<i4, i8>, !hw.array<i4, i7>) -> i1
  return
}

// -----

func.func @read_scalar(%a: i8, %i: i4) {
  // expected-error @below {{'hw.array_read' op operand #0 must be a memory: an element for every index}}
  %e = "hw.array_read"(%a, %i) : (i8, i4) -> i8
  return
}

// -----

hw.module @initial_width {
^bb0(%clk: !seq.clock, %d: !hw.array<i4, i8>):
  // expected-error @below {{initial value 256 does not fit in 'i8'}}
  %m = seq.compreg %d, %clk initial 256 : !hw.array<i4, i8>
}

// -----

hw.module @initial_type {
^bb0(%clk: !seq.clock, %d: !hw.array<i4, i8>):
  // expected-error @below {{'seq.compreg' op initial value type 'i4' differs from element type 'i8' of register type '!hw.array<i4, i8>'}}
  %m = "seq.compreg"(%d, %clk) <{initial = 3 : i4}> : (!hw.array<i4, i8>, !seq.clock) -> !hw.array<i4, i8>
}

// -----

hw.module @register_type {
^bb0(%clk: !seq.clock, %d: !hw.string):
  // expected-error @below {{'seq.compreg' op operand #0 must be signless integer or array}}
  %m = seq.compreg %d, %clk : !hw.string
}
