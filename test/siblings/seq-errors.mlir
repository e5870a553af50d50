// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @initial_too_wide(%d: i4, %clk: !seq.clock) {
  // expected-error @below {{initial value 16 does not fit in 'i4'}}
  %r = seq.compreg %d, %clk initial 16 : i4
  return
}

// -----

func.func @initial_too_negative(%d: i4, %clk: !seq.clock) {
  // expected-error @below {{initial value -9 does not fit in 'i4'}}
  %r = seq.compreg %d, %clk initial -9 : i4
  return
}

// -----

func.func @initial_type(%d: i4, %clk: !seq.clock) {
  // expected-error @below {{'seq.compreg' op initial value type 'i8' differs from register type 'i4'}}
  %r = "seq.compreg"(%d, %clk) <{initial = 3 : i8}> : (i4, !seq.clock) -> i4
  return
}

// -----

func.func @result_type(%d: i4, %clk: !seq.clock) {
  // expected-error @below {{'seq.compreg' op failed to verify that all of {input, result} have same type}}
  %r = "seq.compreg"(%d, %clk) : (i4, !seq.clock) -> i5
  return
}

// -----

func.func @clock_operand(%d: i4, %clk: i1) {
  // expected-error @below {{'seq.compreg' op operand #1 must be a clock signal, but got 'i1'}}
  %r = "seq.compreg"(%d, %clk) : (i4, i1) -> i4
  return
}

// -----

func.func @register_type(%d: !seq.clock, %clk: !seq.clock) {
  // expected-error @below {{'seq.compreg' op operand #0 must be signless integer or array, but got '!seq.clock'}}
  %r = "seq.compreg"(%d, %clk) : (!seq.clock, !seq.clock) -> !seq.clock
  return
}

// -----

func.func @const_clock_keyword() {
  // expected-error @below {{expected string or keyword containing one of the following enum values for attribute 'value' [low, high]}}
  %c = seq.const_clock medium
  return
}

// -----

func.func @to_clock_width(%b: i2) {
  // expected-error @below {{'seq.to_clock' op operand #0 must be 1-bit signless integer, but got 'i2'}}
  %c = "seq.to_clock"(%b) : (i2) -> !seq.clock
  return
}
