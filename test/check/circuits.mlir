// RUN: not orvane-check %s | FileCheck %s
// RUN: not orvane-check %s --json | FileCheck %s --check-prefix=JSON

// Equivalence and refinement, holding and failing: a + 1 and a | 1 differ
// exactly on even a.

// CHECK: PASS {{.*}}circuits.mlir:[[@LINE+3]]:{{[0-9]+}} (lec)
// JSON: "kind": "lec",
// JSON-NEXT: "name": "{{.*}}circuits.mlir:[[@LINE+1]]:{{[0-9]+}}",
%lec_holds = verif.lec : i1 first {
^bb0(%a: i8, %b: i8):
  %s = arith.addi %a, %b : i8
  verif.yield %s : i8
} second {
^bb0(%a: i8, %b: i8):
  %s = arith.addi %b, %a : i8
  verif.yield %s : i8
}
// JSON: "status": "pass"

// CHECK: FAIL {{.*}}circuits.mlir:[[@LINE+4]]:{{[0-9]+}} (lec)
// JSON: "counterexample": {
// JSON: "kind": "lec",
// JSON: "status": "fail",
verif.lec first {
^bb0(%a: i8):
  %one = hw.constant 1 : i8
  %s = arith.addi %a, %one : i8
  verif.yield %s : i8
} second {
^bb0(%a: i8):
  %one = hw.constant 1 : i8
  %s = arith.ori %a, %one : i8
  verif.yield %s : i8
}

// CHECK: PASS {{.*}}circuits.mlir:[[@LINE+2]]:{{[0-9]+}} (refines)
// JSON: "kind": "refines",
verif.refines first {
^bb0(%a: i8):
  %two = hw.constant 2 : i8
  %m = arith.muli %a, %two : i8
  verif.yield %m : i8
} second {
^bb0(%a: i8):
  %one = hw.constant 1 : i8
  %m = arith.shli %a, %one : i8
  verif.yield %m : i8
}
// JSON: "status": "pass"

// CHECK: FAIL {{.*}}circuits.mlir:[[@LINE+3]]:{{[0-9]+}} (refines)
// JSON: "kind": "refines",
// JSON: "status": "fail",
verif.refines first {
^bb0(%a: i8):
  %one = hw.constant 1 : i8
  %s = arith.addi %a, %one : i8
  verif.yield %s : i8
} second {
^bb0(%a: i8):
  %one = hw.constant 1 : i8
  %s = arith.ori %a, %one : i8
  verif.yield %s : i8
}

// Combinational formal tests: the failing one has exactly one witness, and
// an assumption rules it out.
// CHECK: PASS comb_holds (formal)
verif.formal @comb_holds {} {
  %x = verif.symbolic_value : i8
  %zero = hw.constant 0 : i8
  %y = arith.addi %x, %zero : i8
  %eq = arith.cmpi eq, %x, %y : i8
  verif.assert %eq : i1
}
// CHECK: FAIL comb_fails (formal)
// CHECK-NEXT: violated: not_42
// CHECK-NEXT: symbolic: x = 0x2a
// CHECK-NOT: step
// JSON: "name": "comb_fails",
// JSON: "status": "fail",
// JSON: "violated": "not_42"
verif.formal @comb_fails {} {
  %x = verif.symbolic_value : i8
  %c = hw.constant 42 : i8
  %ne = arith.cmpi ne, %x, %c : i8
  verif.assert %ne label "not_42" : i1
}
// CHECK: PASS comb_assumed (formal)
verif.formal @comb_assumed {} {
  %x = verif.symbolic_value : i8
  %c = hw.constant 42 : i8
  %ne = arith.cmpi ne, %x, %c : i8
  verif.assume %ne : i1
  verif.assert %ne label "not_42" : i1
}

// Sequential formal tests run for their depth in cycles; the count is k at
// cycle k.
// CHECK: PASS seq_holds (formal, depth 5)
verif.formal @seq_holds {depth = 5 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %five = hw.constant 5 : i8
  %ok = arith.cmpi ne, %count, %five : i8
  verif.assert %ok label "not_5" : i1
}
// CHECK: FAIL seq_fails (formal, depth 6)
// CHECK-NEXT: violated: not_5 at step 5
// CHECK: step 5: {{.*}}count=0x5
// JSON: "bound": 6,
// JSON: "name": "seq_fails",
// JSON: "status": "fail",
// JSON-NEXT: "step": 5,
verif.formal @seq_fails {depth = 6 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i8
  %next = arith.addi %count, %one : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %five = hw.constant 5 : i8
  %ok = arith.cmpi ne, %count, %five : i8
  verif.assert %ok label "not_5" : i1
}

// CHECK: 5 passed, 4 failed
