// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @in_func(%p: i1) {
  // expected-error @below {{'verif.require' op expects parent op 'verif.contract'}}
  verif.require %p : i1
  return
}

// -----

hw.module @m {
^bb0(%p: i1):
  // expected-error @below {{'verif.ensure' op expects parent op 'verif.contract'}}
  verif.ensure %p : i1
}

// -----

// expected-error @below {{'verif.require' op expects parent op 'verif.contract'}}
"verif.require"(%p) : (i1) -> ()
%p = hw.constant true

// -----

// Only the immediate parent counts.
func.func @nested(%p: i1) {
  verif.contract {
    verif.contract {
    }
    "builtin.module"() ({
      // expected-error @below {{'verif.ensure' op expects parent op 'verif.contract'}}
      verif.ensure %p : i1
    }) : () -> ()
  }
  return
}

// -----

func.func @label_kind(%p: i1) {
  verif.contract {
    // expected-error @below {{invalid kind of attribute specified}}
    verif.require %p label [3] : i1
  }
  return
}

// -----

func.func @label_number(%p: i1) {
  verif.contract {
    // The label is read with no type; a number cannot have none.
    // expected-error @below {{integer literal not valid for specified type}}
    verif.ensure %p label 3 : i1
  }
  return
}

// -----

func.func @label_in_dict(%p: i1) {
  verif.contract {
    // expected-error @below {{'verif.ensure' op attribute 'label' failed to satisfy constraint: string attribute}}
    verif.ensure %p {label = 5 : i32} : i1
  }
  return
}

// -----

func.func @property_width(%p: i2) {
  verif.contract {
    // expected-error @below {{'verif.require' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got 'i2'}}
    verif.require %p : i2
  }
  return
}

// -----

func.func @property_clock(%p: !seq.clock) {
  verif.contract {
    // expected-error @below {{'verif.ensure' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got '!seq.clock'}}
    verif.ensure %p : !seq.clock
  }
  return
}

// -----

func.func @enable_clock(%p: i1, %c: !seq.clock) {
  // expected-note @above {{prior use here}}
  verif.contract {
    // expected-error @below {{use of value '%c' expects different type than prior uses: 'i1' vs '!seq.clock'}}
    verif.require %p if %c : i1
  }
  return
}

// -----

func.func @enable_clock_generic(%p: i1, %c: !seq.clock) {
  verif.contract {
    // expected-error @below {{'verif.ensure' op operand #1 must be 1-bit signless integer, but got '!seq.clock'}}
    "verif.ensure"(%p, %c) : (i1, !seq.clock) -> ()
  }
  return
}

// -----

func.func @three_operands(%p: i1) {
  verif.contract {
    // expected-error @below {{'verif.require' op operand group starting at #1 requires 0 or 1 element, but found 2}}
    "verif.require"(%p, %p, %p) : (i1, i1, i1) -> ()
  }
  return
}

// -----

func.func @no_operand() {
  verif.contract {
    // expected-error @below {{'verif.ensure' op expected 1 or more operands, but found 0}}
    "verif.ensure"() : () -> ()
  }
  return
}

// -----

func.func @result(%p: i1) {
  verif.contract {
    // expected-error @below {{'verif.require' op requires zero results}}
    %r = "verif.require"(%p) : (i1) -> i1
  }
  return
}

// -----

func.func @label_conversion(%p: i1) {
  verif.contract {
    // expected-error @below {{Invalid attribute `label` in property conversion: 1 : i32}}
    "verif.ensure"(%p) <{label = 1 : i32}> : (i1) -> ()
  }
  return
}
