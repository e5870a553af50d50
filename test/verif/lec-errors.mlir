// RUN: orvane-opt %s --split-input-file --verify-diagnostics

// The same multiset of argument types in another order is no match.
// expected-error @below {{'verif.lec' op block argument types of both regions must match}}
verif.lec first {
^bb0(%a: i8, %b: i1):
} second {
^bb0(%a: i1, %b: i8):
}

// -----

// expected-error @below {{'verif.refines' op block argument types of both regions must match}}
verif.refines first {
^bb0(%a: i8):
} second {
}

// -----

// expected-error @below {{'verif.lec' op types of the yielded values of both regions must match}}
verif.lec first {
^bb0(%a: i8):
  verif.yield %a : i8
} second {
^bb0(%a: i8):
}

// -----

// expected-error @below {{'verif.refines' op types of the yielded values of both regions must match}}
verif.refines first {
^bb0(%a: i8, %b: i16):
  verif.yield %a, %b : i8, i16
} second {
^bb0(%a: i8, %b: i16):
  verif.yield %b, %a : i16, i8
}

// -----

// expected-error @below {{'verif.lec' op result #0 must be 1-bit signless integer, but got 'i8'}}
%r = verif.lec : i8 first {} second {}

// -----

// expected-error @below {{'verif.refines' op result group starting at #0 requires 0 or 1 element, but found 2}}
%r:2 = "verif.refines"() ({
  "verif.yield"() : () -> ()
}, {
  "verif.yield"() : () -> ()
}) : () -> (i1, i1)

// -----

// expected-error @below {{'verif.lec' op region #1 ('secondCircuit') failed to verify constraint: region with 1 blocks}}
"verif.lec"() ({
  "verif.yield"() : () -> ()
}, {}) : () -> ()

// -----

// expected-error @below {{expected 'second'}}
verif.lec first {} {}

// -----

%outside = hw.constant true
// expected-note @below {{required by region isolation constraints}}
verif.refines first {
  // expected-error @below {{'verif.yield' op using value defined outside the region}}
  verif.yield %outside : i1
} second {
  verif.yield %outside : i1
}
