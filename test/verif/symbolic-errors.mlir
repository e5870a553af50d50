// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @in_func() {
  // expected-error @below {{'verif.symbolic_value' op expects parent op to be one of 'verif.formal, hw.module'}}
  %x = verif.symbolic_value : i1
  return
}

// -----

// Only the immediate parent counts.
verif.formal @t {} {
  verif.contract {
    // expected-error @below {{'verif.symbolic_value' op expects parent op to be one of 'verif.formal, hw.module'}}
    %x = verif.symbolic_value : i1
  }
}

// -----

verif.simulation @sim {} {
^bb0(%clk: !seq.clock, %init: i1):
  // expected-error @below {{'verif.symbolic_value' op expects parent op to be one of 'verif.formal, hw.module'}}
  %x = verif.symbolic_value : i1
  verif.yield %init, %init : i1, i1
}

// -----

verif.formal @t {} {
  // expected-error @below {{'verif.symbolic_value' op attribute 'name' failed to satisfy constraint: string attribute}}
  %x = verif.symbolic_value {name = 1 : i32} : i1
}

// -----

verif.formal @t {} {
  // expected-error @below {{Invalid attribute `name` in property conversion: 1 : i32}}
  %x = "verif.symbolic_value"() <{name = 1 : i32}> : () -> i1
}

// -----

verif.formal @t {} {
  // expected-error @below {{invalid kind of attribute specified}}
  %x = verif.symbolic_value name [3] : i1
}

// -----

verif.formal @t {} {
  // expected-error @below {{'verif.symbolic_value' op requires one result}}
  "verif.symbolic_value"() : () -> ()
}

// -----

verif.formal @t {} {
  %c = hw.constant true
  // expected-error @below {{'verif.symbolic_value' op requires zero operands}}
  %x = "verif.symbolic_value"(%c) : (i1) -> i1
}

// -----

verif.formal @t {} {
  // expected-error @below {{'verif.symbolic_value' op requires zero regions}}
  %x = "verif.symbolic_value"() ({}) : () -> i1
}
