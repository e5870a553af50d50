// The whole file reaches its fixed point within the first iteration of the
// driver: a second one finds nothing left to rewrite.
// RUN: orvane-opt %s --canonicalize="max-iterations=2 test-convergence=true" | FileCheck %s
// RUN: orvane-opt %s --canonicalize --mlir-print-debuginfo --mlir-print-local-scope | FileCheck %s --check-prefix=LOC

// CHECK-LABEL: func.func @enable_false
// CHECK-SAME: (%[[P:[^:]+]]: i1, %[[S:[^:]+]]: !ltl.sequence, %[[CLK:[^:]+]]: i1)
func.func @enable_false(%p: i1, %s: !ltl.sequence, %clk: i1) {
  // CHECK-NEXT: %[[F:.+]] = hw.constant false
  %f = hw.constant false
  %t = hw.constant true
  verif.assert %p if %f : i1
  verif.assume %s if %f label "a" : !ltl.sequence
  verif.clocked_assert %p if %f, posedge %clk : i1
  verif.clocked_assume %s if %f, negedge %clk : !ltl.sequence
  // Erased whichever pattern comes first.
  verif.assert %t if %f : i1
  verif.clocked_assume %t if %f, edge %clk : i1
  // Cover points stay.
  // CHECK-NEXT: verif.cover %[[P]] if %[[F]] : i1
  verif.cover %p if %f : i1
  // CHECK-NEXT: verif.clocked_cover %[[P]] if %[[F]], posedge %[[CLK]] : i1
  verif.clocked_cover %p if %f, posedge %clk : i1
  // CHECK-NEXT: return
  return
}

// CHECK-LABEL: func.func @property_true
// CHECK-SAME: (%[[EN:[^:]+]]: i1, %[[CLK:[^:]+]]: i1)
func.func @property_true(%en: i1, %clk: i1) {
  // CHECK-NEXT: %[[T:.+]] = hw.constant true
  // CHECK-NEXT: %[[LT:.+]] = ltl.boolean_constant true
  // CHECK-NEXT: %[[LF:.+]] = ltl.boolean_constant false
  %t = hw.constant true
  %lt = ltl.boolean_constant true
  %lf = ltl.boolean_constant false
  // Erased whatever the enable.
  verif.assert %t if %en : i1
  verif.assume %lt : !ltl.property
  verif.clocked_assert %lt if %en, posedge %clk : !ltl.property
  verif.clocked_assume %t, negedge %clk : i1
  // A false property is never acted upon.
  // CHECK-NEXT: verif.assume %[[LF]] : !ltl.property
  verif.assume %lf : !ltl.property
  // CHECK-NEXT: verif.clocked_assert %[[LF]] if %[[EN]], edge %[[CLK]] : !ltl.property
  verif.clocked_assert %lf if %en, edge %clk : !ltl.property
  // Cover points stay.
  // CHECK-NEXT: verif.cover %[[T]] if %[[EN]] : i1
  verif.cover %t if %en : i1
  // CHECK-NEXT: verif.clocked_cover %[[LT]], posedge %[[CLK]] : !ltl.property
  verif.clocked_cover %lt, posedge %clk : !ltl.property
  // CHECK-NEXT: return
  return
}

// CHECK-LABEL: func.func @enable_true
// CHECK-SAME: (%[[P:[^:]+]]: i1, %[[S:[^:]+]]: !ltl.sequence, %[[CLK:[^:]+]]: i1)
func.func @enable_true(%p: i1, %s: !ltl.sequence, %clk: i1) {
  %t = hw.constant true
  // The enable goes; label, edge, other attributes and location stay.
  // CHECK-NEXT: verif.assert %[[P]] label "a" {x} : i1
  // LOC: verif.assert {{.*}} loc("assert")
  verif.assert %p if %t label "a" {x} : i1 loc("assert")
  // CHECK-NEXT: verif.assume %[[S]] : !ltl.sequence
  verif.assume %s if %t : !ltl.sequence
  // CHECK-NEXT: verif.cover %[[S]] label "c" : !ltl.sequence
  verif.cover %s if %t label "c" : !ltl.sequence
  // CHECK-NEXT: verif.clocked_assert %[[P]], negedge %[[CLK]] label "ca" {y = 1 : i64} : i1
  // LOC: verif.clocked_assert {{.*}} loc("clocked")
  verif.clocked_assert %p if %t, negedge %clk label "ca" {y = 1 : i64} : i1 loc("clocked")
  // CHECK-NEXT: verif.clocked_assume %[[S]], edge %[[CLK]] : !ltl.sequence
  verif.clocked_assume %s if %t, edge %clk : !ltl.sequence
  // CHECK-NEXT: verif.clocked_cover %[[P]], posedge %[[CLK]] label "cc" : i1
  verif.clocked_cover %p if %t, posedge %clk label "cc" : i1
  // CHECK-NEXT: return
  return
}

// CHECK-LABEL: func.func @block_arguments
// CHECK-SAME: (%[[P:[^:]+]]: i1, %[[EN:[^:]+]]: i1, %[[CLK:[^:]+]]: i1)
func.func @block_arguments(%p: i1, %en: i1, %clk: i1) {
  // CHECK-NEXT: verif.assert %[[P]] if %[[EN]] : i1
  verif.assert %p if %en : i1
  // CHECK-NEXT: verif.assume %[[P]] if %[[EN]] : i1
  verif.assume %p if %en : i1
  // CHECK-NEXT: verif.cover %[[P]] if %[[EN]] : i1
  verif.cover %p if %en : i1
  // CHECK-NEXT: verif.clocked_assert %[[P]] if %[[EN]], posedge %[[CLK]] : i1
  verif.clocked_assert %p if %en, posedge %clk : i1
  // CHECK-NEXT: verif.clocked_assume %[[P]] if %[[EN]], negedge %[[CLK]] : i1
  verif.clocked_assume %p if %en, negedge %clk : i1
  // CHECK-NEXT: verif.clocked_cover %[[P]] if %[[EN]], edge %[[CLK]] : i1
  verif.clocked_cover %p if %en, edge %clk : i1
  // CHECK-NEXT: return
  return
}

// CHECK-LABEL: func.func @lower_to_clocked
// CHECK-SAME: (%[[S:[^:]+]]: !ltl.sequence, %[[Q:[^:]+]]: !ltl.property, %[[B:[^:]+]]: i1, %[[EN:[^:]+]]: i1, %[[CLK:[^:]+]]: i1)
func.func @lower_to_clocked(%s: !ltl.sequence, %q: !ltl.property, %b: i1, %en: i1, %clk: i1) {
  // Only the new statements' operands are taken; discardable attributes go.
  // CHECK-NEXT: verif.clocked_assert %[[Q]] if %[[EN]], negedge %[[CLK]] label "x" : !ltl.property
  // LOC: verif.clocked_assert {{.*}} : !ltl.property loc("lowered")
  %c0 = ltl.clock %q, negedge %clk : !ltl.property
  verif.assert %c0 if %en label "x" {drop} : !ltl.property loc("lowered")
  // CHECK-NEXT: verif.clocked_assume %[[S]], posedge %[[CLK]] : !ltl.sequence
  // LOC-NEXT: verif.clocked_assume {{.*}} loc("assume")
  %c1 = ltl.clock %s, posedge %clk : !ltl.sequence
  verif.assume %c1 : !ltl.sequence loc("assume")
  // A true enable goes too, whichever pattern comes first.
  // CHECK-NEXT: verif.clocked_cover %[[B]], edge %[[CLK]] label "c" : i1
  %t = hw.constant true
  %c2 = ltl.clock %b, edge %clk : i1
  verif.cover %c2 if %t label "c" : !ltl.sequence
  // Clocked statements are left alone, and so is the clock they use.
  // CHECK-NEXT: %[[C3:.+]] = ltl.clock %[[S]], negedge %[[CLK]] : !ltl.sequence
  // CHECK-NEXT: verif.clocked_cover %[[C3]], posedge %[[CLK]] : !ltl.sequence
  %c3 = ltl.clock %s, negedge %clk : !ltl.sequence
  verif.clocked_cover %c3, posedge %clk : !ltl.sequence
  // CHECK-NEXT: return
  return
}
