// RUN: orvane-opt %s --split-input-file --verify-diagnostics

func.func @unknown_string_edge(%p: i1, %clk: i1) {
  // expected-error @below {{invalid edge attribute specification: "rising"}}
  verif.clocked_assert %p, "rising" %clk : i1
  return
}

// -----

func.func @unknown_keyword_edge(%p: i1, %clk: i1) {
  // expected-error @below {{expected string or keyword containing one of the following enum values for attribute 'edge' [posedge, negedge, edge]}}
  verif.clocked_assert %p, rising %clk : i1
  return
}

// -----

func.func @numeric_edge(%p: i1, %clk: i1) {
  // expected-error @below {{expected string or keyword containing one of the following enum values for attribute 'edge' [posedge, negedge, edge]}}
  verif.clocked_assume %p, 0 %clk : i1
  return
}

// -----

func.func @missing_edge(%p: i1, %clk: i1) {
  // expected-error @below {{expected string or keyword containing one of the following enum values for attribute 'edge' [posedge, negedge, edge]}}
  verif.clocked_cover %p, %clk : i1
  return
}

// -----

// Keywords are matched exactly.
func.func @edge_case_sensitive(%p: i1, %clk: i1) {
  // expected-error @below {{invalid edge attribute specification: "Posedge"}}
  verif.clocked_cover %p, "Posedge" %clk : i1
  return
}

// -----

// The empty string stores no edge; the verifier then asks for one.
func.func @empty_edge(%p: i1, %clk: i1) {
  // expected-error @below {{'verif.clocked_assert' op requires attribute 'edge'}}
  verif.clocked_assert %p, "" %clk : i1
  return
}

// -----

func.func @generic_without_edge(%p: i1, %clk: i1) {
  // expected-error @below {{'verif.clocked_cover' op requires attribute 'edge'}}
  "verif.clocked_cover"(%p, %clk) : (i1, i1) -> ()
  return
}

// -----

func.func @missing_comma(%p: i1, %clk: i1) {
  // expected-error @below {{expected ','}}
  verif.clocked_assert %p posedge %clk : i1
  return
}

// -----

func.func @label_kind(%p: i1, %clk: i1) {
  // expected-error @below {{invalid kind of attribute specified}}
  verif.clocked_assert %p, posedge %clk label unit : i1
  return
}

// -----

func.func @edge_in_dict(%p: i1, %clk: i1) {
  // expected-error @below {{'verif.clocked_assume' op attribute 'edge' failed to satisfy constraint: clock edge}}
  verif.clocked_assume %p, posedge %clk {edge = 3 : i32} : i1
  return
}

// -----

func.func @edge_property_out_of_range(%p: i1, %clk: i1) {
  // expected-error @below {{Invalid attribute `edge` in property conversion: 3 : i32}}
  "verif.clocked_assert"(%p, %clk) <{edge = 3 : i32}> : (i1, i1) -> ()
  return
}

// -----

func.func @edge_property_width(%p: i1, %clk: i1) {
  // expected-error @below {{Invalid attribute `edge` in property conversion: 1 : i64}}
  "verif.clocked_assert"(%p, %clk) <{edge = 1 : i64}> : (i1, i1) -> ()
  return
}

// -----

func.func @edge_attr_out_of_range(%p: i1, %clk: i1) {
  // expected-error @below {{'verif.clocked_cover' op attribute 'edge' failed to satisfy constraint: clock edge}}
  "verif.clocked_cover"(%p, %clk) {edge = 3 : i32} : (i1, i1) -> ()
  return
}

// -----

func.func @seq_clock(%p: i1, %clk: !seq.clock) {
  // expected-note @above {{prior use here}}
  // expected-error @below {{use of value '%clk' expects different type than prior uses: 'i1' vs '!seq.clock'}}
  verif.clocked_assert %p, posedge %clk : i1
  return
}

// -----

func.func @clock_type(%p: i1, %clk: !seq.clock) {
  // expected-error @below {{'verif.clocked_assert' op operand #1 must be 1-bit signless integer, but got '!seq.clock'}}
  "verif.clocked_assert"(%p, %clk) <{edge = 0 : i32}> : (i1, !seq.clock) -> ()
  return
}

// -----

func.func @property_type(%p: i2, %clk: i1) {
  // expected-error @below {{'verif.clocked_assume' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got 'i2'}}
  verif.clocked_assume %p, posedge %clk : i2
  return
}

// -----

func.func @enable_type(%p: i1, %clk: i1, %e: i2) {
  // expected-error @below {{'verif.clocked_cover' op operand #2 must be 1-bit signless integer, but got 'i2'}}
  "verif.clocked_cover"(%p, %clk, %e) <{edge = 0 : i32}> : (i1, i1, i2) -> ()
  return
}

// -----

func.func @too_many_enables(%p: i1, %clk: i1) {
  // expected-error @below {{'verif.clocked_assert' op operand group starting at #2 requires 0 or 1 element, but found 2}}
  "verif.clocked_assert"(%p, %clk, %p, %p) <{edge = 0 : i32}> : (i1, i1, i1, i1) -> ()
  return
}

// -----

func.func @too_few_operands(%p: i1) {
  // expected-error @below {{'verif.clocked_assert' op expected 2 or more operands, but found 1}}
  "verif.clocked_assert"(%p) <{edge = 0 : i32}> : (i1) -> ()
  return
}

// -----

// The edge is checked before the operands.
func.func @first_failure_wins(%p: i2, %clk: !seq.clock) {
  // expected-error @below {{'verif.clocked_assert' op requires attribute 'edge'}}
  "verif.clocked_assert"(%p, %clk) : (i2, !seq.clock) -> ()
  return
}

// -----

// The property is checked before the clock.
func.func @property_before_clock(%p: i2, %clk: !seq.clock) {
  // expected-error @below {{'verif.clocked_assert' op operand #0 must be 1-bit signless integer or LTL sequence type or LTL property type, but got 'i2'}}
  "verif.clocked_assert"(%p, %clk) <{edge = 0 : i32}> : (i2, !seq.clock) -> ()
  return
}
