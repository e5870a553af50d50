// RUN: orvane-opt --lower-circuits-to-smt %s --split-input-file --verify-diagnostics

verif.formal @f {} {
  %x = verif.symbolic_value : i8
  // expected-error @below {{'arith.floordivsi' is not supported by the checker}}
  %y = arith.floordivsi %x, %x : i8
}

// -----

hw.module @loop {
^bb0(%in: i8):
  // expected-error @below {{combinational loop through 'arith.xori'}}
  %a = arith.xori %b, %in : i8
  %b = arith.addi %a, %in : i8
}

// -----

verif.formal @two {} {
  %a = verif.symbolic_value : !seq.clock
  // expected-error @below {{a design has one clock; this is a second '!seq.clock' symbolic value}}
  %b = verif.symbolic_value : !seq.clock
  %in = verif.symbolic_value : i8
  %s = seq.compreg %in, %b : i8
  %r = seq.compreg %in, %a : i8
}

// -----

verif.formal @casts {} {
  %x = verif.symbolic_value : i8
  // expected-error @below {{'builtin.unrealized_conversion_cast' is not supported by the checker}}
  %c = builtin.unrealized_conversion_cast %x : i8 to i16
}

// -----

// expected-error @below {{type '!hw.string' is not supported by the checker}}
verif.lec first {
^bb0(%a: !hw.string):
  verif.yield
} second {
^bb0(%a: !hw.string):
  verif.yield
}
