// What the checker's monitors refuse: each an error naming the operation,
// never a verdict, and the rest of the file still decided.
// RUN: %status 2 orvane-check %s 2>&1 | FileCheck %s

// CHECK: ERROR long_wait (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+4]]:8: 'ltl.delay' waits up to 257 cycles; the checker's monitors allow at most 256
verif.formal @long_wait {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 200, 57 : i1
  verif.assert %d : !ltl.sequence
}

// At the limit it is built.
// CHECK: PASS longest_wait (formal, depth 3)
verif.formal @longest_wait {depth = 3 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 200, 56 : i1
  verif.assert %d : !ltl.sequence
}

// CHECK: ERROR many_repeats (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+4]]:8: 'ltl.repeat' repeats up to 300 times; the checker's monitors allow at most 256
verif.formal @many_repeats {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %r = ltl.repeat %a, 1, 299 : i1
  verif.cover %r : !ltl.sequence
}

// CHECK: ERROR liveness (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+4]]:8: 'ltl.eventually' is a liveness property, which a bounded check can never show violated; the checker does not support it
verif.formal @liveness {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %e = ltl.eventually %a : i1
  verif.assert %e : !ltl.property
}

// CHECK: ERROR not_of_property (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+6]]:8: 'ltl.not' of a property is not supported by the checker; it takes the negation of a sequence
verif.formal @not_of_property {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 1 : i1
  %i = ltl.implication %a, %d : i1, !ltl.sequence
  %n = ltl.not %i : !ltl.property
  verif.assert %n : !ltl.property
}

// CHECK: ERROR cover_of_property (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+6]]:3: a cover of a temporal property needs a sequence, not a property
verif.formal @cover_of_property {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 1 : i1
  %i = ltl.implication %a, %d : i1, !ltl.sequence
  verif.cover %i : !ltl.property
}

// CHECK: ERROR inner_clock (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+5]]:8: 'ltl.clock' inside a temporal property is not supported by the checker; clock the statement instead
verif.formal @inner_clock {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %c = seq.from_clock %clk
  %k = ltl.clock %a, posedge %c : i1
  %d = ltl.delay %k, 1 : !ltl.sequence
  verif.assert %d : !ltl.sequence
}

// CHECK: ERROR two_clocks (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+6]]:8: 'ltl.clock' disagrees with the clock of the statement it is checked by
verif.formal @two_clocks {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %c = seq.from_clock %clk
  %d = ltl.delay %a, 1 : i1
  %k = ltl.clock %d, posedge %c : !ltl.sequence
  verif.clocked_assert %k, negedge %c : !ltl.sequence
}

// CHECK: ERROR data_clock (formal, depth 20)
// CHECK-NEXT: temporal-errors.mlir:[[@LINE+6]]:3: a temporal statement is checked on the design clock; this one is clocked by another signal
verif.formal @data_clock {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %strobe = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 1 : i1
  verif.clocked_assert %d, posedge %strobe : !ltl.sequence
}

// A bounded problem's cycles are the edges of a statement's clock: without
// one, a temporal statement has none.
// CHECK: ERROR {{.*}}temporal-errors.mlir:[[@LINE+1]]:{{[0-9]+}} (bmc, bound 4)
%r = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %a: i1):
  %d = ltl.delay %a, 1 : i1
  // CHECK-NEXT: temporal-errors.mlir:[[@LINE+1]]:3: a temporal statement in 'verif.bmc' needs a clock: its cycles are the edges of the clock
  verif.assert %d : !ltl.sequence
  verif.yield
}
// CHECK: 1 passed, 0 failed, 9 errors
