// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @no_colon(%x: i8) {
  // expected-error @below {{expected ':'}}
  %y = verif.contract %x {}
  return
}

// -----

func.func @count(%a: i1, %b: i1) {
  // expected-error @below {{number of operands and types do not match: got 2 operands and 1 types}}
  verif.contract %a, %b : i1 {}
  return
}

// -----

func.func @type_differs(%x: i8) {
  // expected-error @below {{'verif.contract' op failed to verify that all of {inputs, outputs} have same type}}
  %y = "verif.contract"(%x) ({}) : (i8) -> i16
  return
}

// -----

func.func @result_missing(%x: i8) {
  // expected-error @below {{'verif.contract' op failed to verify that all of {inputs, outputs} have same type}}
  "verif.contract"(%x) ({}) : (i8) -> ()
  return
}

// -----

func.func @no_block() {
  // expected-error @below {{'verif.contract' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
  "verif.contract"() ({}) : () -> ()
  return
}

// -----

func.func @two_blocks() {
  // expected-error @below {{'verif.contract' op expects region #0 to have 0 or 1 blocks}}
  "verif.contract"() ({
  ^bb0:
  ^bb1:
  }) : () -> ()
  return
}

// -----

func.func @block_argument() {
  // expected-error @below {{'verif.contract' op region should have no arguments}}
  verif.contract {
  ^bb0(%a: i1):
  }
  return
}

// -----

func.func @own_output(%x: i1) {
  // The outputs are not visible inside the contract itself.
  // expected-note @below {{operand defined here}}
  %y = verif.contract %x : i1 {
    // expected-error @below {{operand #0 does not dominate this use}}
    verif.ensure %y : i1
  }
  return
}
