// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @constant_type() {
  // expected-error @below {{'hw.constant' op attribute type 'i8' differs from result type 'i4'}}
  %0 = "hw.constant"() <{value = 1 : i8}> : () -> i4
  return
}

// -----

func.func @clock_operand(%s: !ltl.sequence, %c: i2) {
  // expected-error @below {{'ltl.clock' op operand #1 must be 1-bit signless integer, but got 'i2'}}
  %0 = "ltl.clock"(%s, %c) <{edge = 0 : i32}> : (!ltl.sequence, i2) -> !ltl.sequence
  return
}

// -----

// expected-error @below {{'hw.module' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
"hw.module"() <{sym_name = "m"}> ({}) : () -> ()
