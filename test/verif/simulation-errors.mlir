// RUN: orvane-opt %s --split-input-file --verify-diagnostics

// expected-error @below {{expected valid '@'-identifier for symbol name}}
verif.simulation {} {}

// -----

// expected-error @below {{invalid kind of attribute specified}}
verif.simulation @s [] {}

// -----

// expected-error @below {{'verif.simulation' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
verif.simulation @s {} attributes {sym_name = 1 : i32} {}

// -----

// expected-error @below {{'verif.simulation' op requires attribute 'parameters'}}
"verif.simulation"() <{sym_name = "s"}> ({}) : () -> ()

// -----

// expected-error @below {{'verif.simulation' op requires attribute 'sym_name'}}
"verif.simulation"() <{parameters = {}}> ({}) : () -> ()

// -----

// expected-error @below {{'verif.simulation' op region #0 ('region') failed to verify constraint: region with 1 blocks}}
"verif.simulation"() <{parameters = {}, sym_name = "s"}> ({}) : () -> ()

// -----

// expected-error @below {{'verif.simulation' op visibility expected to be one of ["public", "private", "nested"], but got "hidden"}}
"verif.simulation"() <{parameters = {}, sym_name = "s"}> ({
^bb0(%clock: !seq.clock, %init: i1):
  "verif.yield"(%init, %init) : (i1, i1) -> ()
}) {sym_visibility = "hidden"} : () -> ()

// -----

// A harness directly in another harness's block has no symbol table around.
verif.simulation @outer {} {
^bb0(%clock: !seq.clock, %init: i1):
  // expected-error @below {{'verif.simulation' op symbol's parent must have the SymbolTable trait}}
  verif.simulation @inner {} {
  ^bb0(%c: !seq.clock, %i: i1):
    verif.yield %i, %i : i1, i1
  }
  verif.yield %init, %init : i1, i1
}

// -----

%outside = hw.constant true
// expected-note @below {{required by region isolation constraints}}
verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1):
  // expected-error @below {{'verif.yield' op using value defined outside the region}}
  verif.yield %outside, %init : i1, i1
}

// -----

// The region verifier, row by row; with several faults only the first is
// reported.

// A region without a block header has a block without arguments.
// expected-error @below {{'verif.simulation' op must have two block arguments}}
verif.simulation @s {} {
  %t = hw.constant true
  verif.yield %t, %t : i1, i1
}

// -----

// expected-error @below {{'verif.simulation' op must have two block arguments}}
verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1, %extra: i1):
  verif.yield %init : i1
}

// -----

// expected-error @below {{'verif.simulation' op block argument #0 must be of type `!seq.clock`}}
verif.simulation @s {} {
^bb0(%clock: i1, %init: i2):
  verif.yield %clock, %clock : i1, i1
}

// -----

// An alias of the clock type is not the clock type.
// expected-error @below {{'verif.simulation' op block argument #0 must be of type `!seq.clock`}}
verif.simulation @s {} {
^bb0(%clock: !hw.typealias<"clk", !seq.clock>, %init: i1):
  verif.yield %init, %init : i1, i1
}

// -----

// expected-error @below {{'verif.simulation' op block argument #1 must be of type `i1`}}
verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: si1):
  verif.yield %init, %init : si1, si1
}

// -----

// The inserted operand-less yield is reported, at the harness's location.
// expected-error @below {{'verif.yield' op must have two operands}}
verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1):
}

// -----

verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1):
  // expected-error @below {{'verif.yield' op must have two operands}}
  verif.yield %init : i1
}

// -----

verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1):
  // expected-error @below {{'verif.yield' op operand #0 must be of type `i1`}}
  verif.yield %clock, %clock : !seq.clock, !seq.clock
}

// -----

verif.simulation @s {} {
^bb0(%clock: !seq.clock, %init: i1):
  %wide = hw.constant 0 : i2
  // expected-error @below {{'verif.yield' op operand #1 must be of type `i1`}}
  verif.yield %init, %wide : i1, i2
}
