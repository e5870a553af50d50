// RUN: orvane-opt %s --split-input-file --verify-diagnostics --allow-unregistered-dialect

verif.lec first {
^bb0(%a: i1):
  // expected-error @below {{expected ':'}}
  verif.yield %a
} second {}

// -----

verif.lec first {
^bb0(%a: i1):
  // expected-error @below {{number of operands and types do not match: got 2 operands and 1 types}}
  verif.yield %a, %a : i1
} second {}

// -----

// Without operands no colon is accepted.
verif.lec first {
  // expected-error @below {{expected operation name in quotes}}
  verif.yield : i1
} second {}

// -----

func.func @in_function() {
  // expected-error @below {{'verif.yield' op expects parent op to be one of 'verif.bmc, verif.lec, verif.refines, verif.simulation'}}
  verif.yield
}

// -----

hw.module @in_module {
^bb0(%a: i1):
  // expected-error @below {{'verif.yield' op expects parent op to be one of 'verif.bmc, verif.lec, verif.refines, verif.simulation'}}
  "verif.yield"(%a) : (i1) -> ()
}

// -----

// Only the immediate parent counts.
verif.lec first {
  "test.wrap"() ({
    // expected-error @below {{'verif.yield' op expects parent op to be one of 'verif.bmc, verif.lec, verif.refines, verif.simulation'}}
    verif.yield
  }) : () -> ()
  verif.yield
} second {}

// -----

"verif.lec"() ({
  // expected-error @below {{'verif.yield' op must be the last operation in the parent block}}
  "verif.yield"() : () -> ()
  %c = hw.constant 0 : i8
}, {
  "verif.yield"() : () -> ()
}) : () -> ()

// -----

// The generic form inserts no terminator.
"verif.lec"() ({
  // expected-error @below {{block with no terminator}}
  %c = hw.constant 0 : i8
}, {
  "verif.yield"() : () -> ()
}) : () -> ()

// -----

// expected-error @below {{'verif.refines' op expects regions to end with 'verif.yield', found 'test.end'}}
// expected-note @below {{in custom textual format, the absence of terminator implies 'verif.yield'}}
"verif.refines"() ({
  "verif.yield"() : () -> ()
}, {
  "test.end"() : () -> ()
}) : () -> ()

// -----

// The parser appends a yield after a last operation that is not a terminator
// of a registered operation, here after an unregistered one.
verif.refines first {} second {
  "test.end"() : () -> ()
}
