// RUN: orvane-opt %s --split-input-file --verify-diagnostics

// expected-error @below {{expected valid '@'-identifier for symbol name}}
verif.formal "t" {} {}

// -----

// expected-error @below {{invalid kind of attribute specified}}
verif.formal @t [] {}

// -----

// expected-error @below {{'verif.formal' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
verif.formal @t {} attributes {sym_name = 1 : i32} {}

// -----

// expected-error @below {{'verif.formal' op attribute 'parameters' failed to satisfy constraint: dictionary of named attribute values}}
verif.formal @t {} attributes {parameters = []} {}

// -----

// expected-error @below {{'verif.formal' op requires attribute 'parameters'}}
"verif.formal"() <{sym_name = "t"}> ({}) : () -> ()

// -----

// expected-error @below {{'verif.formal' op requires attribute 'sym_name'}}
"verif.formal"() <{parameters = {}}> ({}) : () -> ()

// -----

// expected-error @below {{Invalid attribute `sym_name` in property conversion: 1 : i32}}
"verif.formal"() <{parameters = {}, sym_name = 1 : i32}> ({}) : () -> ()

// -----

// expected-error @below {{Invalid attribute `parameters` in property conversion: []}}
"verif.formal"() <{parameters = [], sym_name = "t"}> ({}) : () -> ()

// -----

// expected-error @below {{'verif.formal' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
"verif.formal"() <{parameters = {}, sym_name = "t"}> ({}) : () -> ()

// -----

// The single-block check comes before the property checks.
// expected-error @below {{'verif.formal' op expects region #0 to have 0 or 1 blocks}}
"verif.formal"() ({
^bb0:
  "verif.symbolic_value"() : () -> i1
^bb1:
}) : () -> ()

// -----

// expected-error @below {{'verif.formal' op region should have no arguments}}
verif.formal @t {} {
^bb0(%a: i1):
}

// -----

// expected-error @below {{'verif.formal' op requires zero operands}}
"verif.formal"(%c) <{parameters = {}, sym_name = "t"}> ({}) : (i1) -> ()
%c = hw.constant true

// -----

// expected-error @below {{'verif.formal' op requires zero results}}
%r = "verif.formal"() <{parameters = {}, sym_name = "t"}> ({}) : () -> i1

// -----

// expected-error @below {{'verif.formal' op visibility expected to be one of ["public", "private", "nested"], but got "hidden"}}
verif.formal @t {} attributes {sym_visibility = "hidden"} {}

// -----

func.func @nested() {
  // expected-error @below {{symbol's parent must have the SymbolTable trait}}
  verif.formal @t {} {}
  return
}

// -----

func.func @outer(%p: i1) {
  "builtin.module"() ({
    // expected-note @below {{required by region isolation constraints}}
    verif.formal @t {} {
      // expected-error @below {{using value defined outside the region}}
      verif.assert %p : i1
    }
  }) : () -> ()
  return
}
