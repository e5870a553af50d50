// RUN: orvane-opt %s --split-input-file --verify-diagnostics

// Counts are never negative, and a repetition needs at least one match.
func.func @counts(%a: i1) {
  // expected-error @below {{'ltl.delay' op attribute 'delay' failed to satisfy constraint: 64-bit signless integer attribute whose value is non-negative}}
  %0 = ltl.delay %a, -1 : i1
  return
}

// -----

func.func @counts(%a: i1) {
  // expected-error @below {{'ltl.delay' op attribute 'length' failed to satisfy constraint: 64-bit signless integer attribute whose value is non-negative}}
  %0 = ltl.delay %a, 1, -2 : i1
  return
}

// -----

func.func @counts(%a: i1) {
  // expected-error @below {{'ltl.repeat' op attribute 'count' failed to satisfy constraint: 64-bit signless integer attribute whose value is positive}}
  %0 = ltl.repeat %a, 0 : i1
  return
}

// -----

func.func @counts(%a: i1) {
  // expected-error @below {{'ltl.repeat' op attribute 'more' failed to satisfy constraint: 64-bit signless integer attribute whose value is non-negative}}
  %0 = ltl.repeat %a, 1, -1 : i1
  return
}

// -----

// Sequences are built of booleans and sequences, not of properties.
func.func @operands(%p: !ltl.property) {
  // expected-error @below {{'ltl.delay' op operand #0 must be 1-bit signless integer or LTL sequence type, but got '!ltl.property'}}
  %0 = "ltl.delay"(%p) <{delay = 1 : i64}> : (!ltl.property) -> !ltl.sequence
  return
}

// -----

func.func @operands(%a: i1, %p: !ltl.property) {
  // expected-error @below {{'ltl.concat' op operand #1 must be variadic of 1-bit signless integer or LTL sequence type, but got '!ltl.property'}}
  %0 = "ltl.concat"(%a, %p) : (i1, !ltl.property) -> !ltl.sequence
  return
}

// -----

func.func @operands(%p: !ltl.property) {
  // expected-error @below {{'ltl.repeat' op operand #0 must be 1-bit signless integer or LTL sequence type, but got '!ltl.property'}}
  %0 = "ltl.repeat"(%p) <{count = 1 : i64}> : (!ltl.property) -> !ltl.sequence
  return
}

// -----

func.func @operands(%p: !ltl.property, %q: !ltl.property) {
  // expected-error @below {{'ltl.implication' op operand #0 must be 1-bit signless integer or LTL sequence type, but got '!ltl.property'}}
  %0 = "ltl.implication"(%p, %q) : (!ltl.property, !ltl.property) -> !ltl.property
  return
}

// -----

func.func @operands(%a: i2) {
  // expected-error @below {{'ltl.not' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got 'i2'}}
  %0 = "ltl.not"(%a) : (i2) -> !ltl.property
  return
}

// -----

// The result kind of and and or follows their inputs.
func.func @results(%a: i1, %p: !ltl.property) {
  // expected-error @below {{'ltl.and' op inferred type(s) '!ltl.property' are incompatible with return type(s) of operation '!ltl.sequence'}}
  // expected-error @below {{'ltl.and' op failed to infer returned types}}
  %0 = "ltl.and"(%a, %p) : (i1, !ltl.property) -> !ltl.sequence
  return
}

// -----

func.func @results(%a: i1) {
  // expected-error @below {{'ltl.or' op inferred type(s) '!ltl.sequence' are incompatible with return type(s) of operation '!ltl.property'}}
  // expected-error @below {{'ltl.or' op failed to infer returned types}}
  %0 = "ltl.or"(%a, %a) : (i1, i1) -> !ltl.property
  return
}

// -----

func.func @results(%a: i1) {
  // expected-error @below {{'ltl.delay' op result #0 must be a temporal sequence, but got '!ltl.property'}}
  %0 = "ltl.delay"(%a) <{delay = 1 : i64}> : (i1) -> !ltl.property
  return
}

// -----

func.func @empty() {
  // expected-error @below {{'ltl.concat' op needs at least one input}}
  %0 = "ltl.concat"() : () -> !ltl.sequence
  return
}

// -----

func.func @empty() {
  // expected-error @below {{'ltl.or' op needs at least one input}}
  %0 = "ltl.or"() : () -> !ltl.sequence
  return
}
