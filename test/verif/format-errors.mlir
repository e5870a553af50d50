// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @kind() {
  // expected-error @below {{invalid kind of attribute specified}}
  %0 = verif.format_verilog_string 5() :
  return
}

// -----

func.func @kind_in_dict() {
  // expected-error @below {{'verif.format_verilog_string' op attribute 'formatString' failed to satisfy constraint: string attribute}}
  %0 = verif.format_verilog_string "x"() : {formatString = 3 : i32}
  return
}

// -----

func.func @types_without_substitutions() {
  // expected-error @below {{number of operands and types do not match: got 0 operands and 1 types}}
  %0 = verif.format_verilog_string "x"() : i8
  return
}

// -----

func.func @missing_types(%x: i8) {
  // expected-error @below {{expected non-function type}}
  %0 = verif.format_verilog_string "x"(%x) :
  return
}

// -----

func.func @missing_format() {
  // expected-error @below {{'verif.format_verilog_string' op requires attribute 'formatString'}}
  %0 = "verif.format_verilog_string"() : () -> !hw.string
  return
}

// -----

func.func @result_not_string() {
  // expected-error @below {{'verif.format_verilog_string' op result #0 must be a HW string, but got 'i8'}}
  %0 = "verif.format_verilog_string"() <{formatString = "x"}> : () -> i8
  return
}

// -----

// An alias of the string type is a HW string, but not the inferred type.
func.func @result_alias() {
  // expected-error @below {{'verif.format_verilog_string' op inferred type(s) '!hw.string' are incompatible with return type(s) of operation '!hw.typealias<"s", !hw.string>'}}
  // expected-error @below {{'verif.format_verilog_string' op failed to infer returned types}}
  %0 = "verif.format_verilog_string"() <{formatString = "x"}> : () -> !hw.typealias<"s", !hw.string>
  return
}
