// RUN: orvane-opt %s --split-input-file --verify-diagnostics --allow-unregistered-dialect

// The literals take their type from the operation; no type suffix is read.
// expected-error @below {{expected 'num_regs'}}
%r = verif.bmc bound 5 : i32 num_regs 0 initial_values [] init {} loop {} circuit {}

// -----

// expected-error @below {{expected 'loop'}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {} circuit {}

// -----

// expected-error @below {{invalid kind of attribute specified}}
%r = verif.bmc bound 5 num_regs 0 initial_values 3 init {} loop {} circuit {}

// -----

// expected-error @below {{'verif.bmc' op attribute 'num_regs' failed to satisfy constraint: 32-bit signless integer attribute}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] attributes {num_regs = 0 : i64} init {} loop {} circuit {}

// -----

// expected-error @below {{'verif.bmc' op requires attribute 'bound'}}
%r = "verif.bmc"() <{initial_values = [], num_regs = 0 : i32}> ({}, {}, {}) : () -> i1

// -----

// expected-error @below {{'verif.bmc' op requires attribute 'initial_values'}}
%r = "verif.bmc"() <{bound = 5 : i32}> ({}, {}, {}) : () -> i1

// -----

// expected-error @below {{'verif.bmc' op requires attribute 'num_regs'}}
%r = "verif.bmc"() <{bound = 5 : i32, initial_values = []}> ({}, {}, {}) : () -> i1

// -----

// expected-error @below {{'verif.bmc' op attribute 'bound' failed to satisfy constraint: 32-bit signless integer attribute}}
%r = "verif.bmc"() <{bound = 5 : i64, initial_values = [], num_regs = 0 : i64}> ({}, {}, {}) : () -> i1

// -----

// The result constraint reports before the inferred-type check would.
// expected-error @below {{'verif.bmc' op result #0 must be 1-bit signless integer, but got 'i8'}}
%r = "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = 0 : i32}> ({}, {}, {}) : () -> i8

// -----

// expected-error @below {{'verif.bmc' op region #1 ('loop') failed to verify constraint: region with 1 blocks}}
%r = "verif.bmc"() <{bound = 5 : i32, initial_values = [], num_regs = 0 : i32}> ({
  "verif.yield"() : () -> ()
}, {}, {
  "verif.yield"() : () -> ()
}) : () -> i1

// -----

%outside = hw.constant 0 : i8
// expected-note @below {{required by region isolation constraints}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {} loop {} circuit {
  // expected-error @below {{'verif.yield' op using value defined outside the region}}
  verif.yield %outside : i8
}

// -----

// The region verifier, step by step.

// expected-error @below {{'verif.bmc' op init region must have no arguments}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {
^bb0(%x: i8):
  verif.yield %x : i8
} loop {
  %z = hw.constant 0 : i16
  verif.yield %z : i16
} circuit {}

// -----

// expected-error @below {{'verif.bmc' op init and loop regions must yield the same types of values}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {
  %z = hw.constant 0 : i8
  verif.yield %z : i8
} loop {
^bb0(%s: i8):
} circuit {}

// -----

// expected-error @below {{'verif.bmc' op loop region arguments must match the types of the values yielded by the init and loop regions}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {
  %c = "test.clock"() : () -> !seq.clock
  %z = hw.constant 0 : i8
  verif.yield %c, %z : !seq.clock, i8
} loop {
^bb0(%c: !seq.clock, %s: i16):
  %z = hw.constant 0 : i8
  verif.yield %c, %z : !seq.clock, i8
} circuit {}

// -----

// expected-error @below {{'verif.bmc' op init and loop regions must yield at least as many clock values as there are clock arguments to the circuit region}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {
  %c = "test.clock"() : () -> !seq.clock
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%a: !seq.clock, %b: !seq.clock):
}

// -----

// Enough values, but the clock does not come first: this is not the count
// message.
// expected-error @below {{'verif.bmc' op init and loop regions must yield as many clock values as there are clock arguments in the circuit region before any other values}}
%r = verif.bmc bound 5 num_regs 0 initial_values [] init {
  %c = "test.clock"() : () -> !seq.clock
  %t = hw.constant true
  verif.yield %t, %c : i1, !seq.clock
} loop {
^bb0(%t: i1, %c: !seq.clock):
  verif.yield %t, %c : i1, !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
}

// -----

// A type alias of the clock type is no clock.
// expected-error @below {{'verif.bmc' op num_regs is non-zero, but the circuit region has no clock inputs to clock the registers}}
%r = verif.bmc bound 5 num_regs 1 initial_values [0 : i1] init {} loop {} circuit {
^bb0(%clk: !hw.typealias<"clk", !seq.clock>):
}

// -----

// expected-error @below {{'verif.bmc' op number of initial values must match the number of registers}}
%r = verif.bmc bound 5 num_regs 2 initial_values [unit] init {
  %c = "test.clock"() : () -> !seq.clock
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
}

// -----

// expected-error @below {{'verif.bmc' op initial values must be integer or unit attributes}}
%r = verif.bmc bound 5 num_regs 2 initial_values [unit, "a"] init {
  %c = "test.clock"() : () -> !seq.clock
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
}

// -----

// The regions are ordinary SSA regions: a use before its definition fails.
func.func @dominance() -> i1 {
  %r = verif.bmc bound 1 num_regs 0 initial_values [] init {} loop {} circuit {
  ^bb0(%a: i8):
    // expected-error @below {{operand #0 does not dominate this use}}
    %x = "verif.format_verilog_string"(%y) <{formatString = ""}> : (i8) -> !hw.string
    // expected-note @below {{operand defined here}}
    %y = hw.constant 1 : i8
  }
  return %r : i1
}
