// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @not_string(%x: i8) {
  // expected-error @below {{'verif.print' op operand #0 must be a HW string, but got 'i8'}}
  verif.print %x : i8
  return
}

// -----

func.func @alias_of_other(%x: !hw.typealias<"n", i8>) {
  // expected-error @below {{'verif.print' op operand #0 must be a HW string, but got '!hw.typealias<"n", i8>'}}
  verif.print %x : !hw.typealias<"n", i8>
  return
}

// -----

// Without a written type the operand is taken to be the string type.
func.func @untyped_alias(%x: !hw.typealias<"s", !hw.string>) {
  // expected-note @-1 {{prior use here}}
  // expected-error @below {{use of value '%x' expects different type than prior uses: '!hw.string' vs '!hw.typealias<"s", !hw.string>'}}
  verif.print %x
  return
}
