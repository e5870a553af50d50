// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @label_kind(%p: i1) {
  // expected-error @below {{invalid kind of attribute specified}}
  verif.assert %p label unit : i1
  return
}

// -----

func.func @label_in_dict(%p: i1) {
  // expected-error @below {{'verif.assert' op attribute 'label' failed to satisfy constraint: string attribute}}
  verif.assert %p {label = 5 : i32} : i1
  return
}

// -----

func.func @property_type(%p: i32) {
  // expected-error @below {{'verif.assume' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got 'i32'}}
  verif.assume %p : i32
  return
}

// -----

func.func @enable_type(%p: i1, %e: i2) {
  // expected-error @below {{'verif.cover' op operand #1 must be 1-bit signless integer, but got 'i2'}}
  "verif.cover"(%p, %e) : (i1, i2) -> ()
  return
}

// -----

func.func @enable_resolution(%p: i1, %e: i2) {
  // expected-note @above {{prior use here}}
  // expected-error @below {{use of value '%e' expects different type than prior uses: 'i1' vs 'i2'}}
  verif.assert %p if %e : i1
  return
}

// -----

func.func @too_many_enables(%p: i1) {
  // expected-error @below {{'verif.assert' op operand group starting at #1 requires 0 or 1 element, but found 2}}
  "verif.assert"(%p, %p, %p) : (i1, i1, i1) -> ()
  return
}

// -----

func.func @no_operands() {
  // expected-error @below {{'verif.assert' op expected 1 or more operands, but found 0}}
  "verif.assert"() : () -> ()
  return
}

// -----

func.func @results(%p: i1) {
  // expected-error @below {{'verif.cover' op requires zero results}}
  %0 = "verif.cover"(%p) : (i1) -> (i1)
  return
}

// -----

func.func @bad_property_dict(%p: i1) {
  // expected-error @below {{Invalid attribute `label` in property conversion: 1 : i32}}
  "verif.assert"(%p) <{label = 1 : i32}> : (i1) -> ()
  return
}

// -----

func.func @property_dict_kind(%p: i1) {
  // expected-error @below {{expected DictionaryAttr to set properties}}
  "verif.assert"(%p) <[1]> : (i1) -> ()
  return
}

// -----

func.func @first_failure_wins(%p: i32, %e: i2) {
  // The label is checked before the operands.
  // expected-error @below {{'verif.assert' op attribute 'label' failed to satisfy constraint: string attribute}}
  "verif.assert"(%p, %e) {label = 3 : i32} : (i32, i2) -> ()
  return
}
