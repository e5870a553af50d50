// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @keyword(%clk: i1, %rst: i1) {
  // expected-error @below {{expected 'async' or 'sync'}}
  %0 = verif.has_been_reset %clk, posedge %rst
  return
}

// -----

func.func @async_in_dict(%clk: i1, %rst: i1) {
  // expected-error @below {{'verif.has_been_reset' op attribute 'async' failed to satisfy constraint: bool attribute}}
  %0 = verif.has_been_reset %clk, sync %rst {async = 1 : i32}
  return
}

// -----

func.func @missing_async(%clk: i1, %rst: i1) {
  // expected-error @below {{'verif.has_been_reset' op requires attribute 'async'}}
  %0 = "verif.has_been_reset"(%clk, %rst) : (i1, i1) -> i1
  return
}

// -----

func.func @clock_type(%clk: i2, %rst: i1) {
  // expected-error @below {{'verif.has_been_reset' op operand #0 must be 1-bit signless integer, but got 'i2'}}
  %0 = "verif.has_been_reset"(%clk, %rst) <{async = true}> : (i2, i1) -> i1
  return
}

// -----

func.func @reset_type(%clk: i1, %rst: i2) {
  // expected-error @below {{'verif.has_been_reset' op operand #1 must be 1-bit signless integer, but got 'i2'}}
  %0 = "verif.has_been_reset"(%clk, %rst) <{async = true}> : (i1, i2) -> i1
  return
}

// -----

func.func @result_type(%clk: i1, %rst: i1) {
  // expected-error @below {{'verif.has_been_reset' op result #0 must be 1-bit signless integer, but got 'i2'}}
  %0 = "verif.has_been_reset"(%clk, %rst) <{async = true}> : (i1, i1) -> i2
  return
}
