// A sequence built from itself (a graph region allows it) has no automaton:
// an error on the operation, not a search that never ends.
// RUN: %status 2 orvane-check %s --module loop --depth 3 | FileCheck %s
// CHECK: ERROR loop
// CHECK-NEXT: temporal-self.mlir:[[@LINE+4]]:8: a temporal value that is built from itself is not supported by the checker

hw.module @loop {
^bb0(%clk: !seq.clock, %a: i1):
  %s = ltl.concat %a, %s : i1, !ltl.sequence
  verif.assert %s label "again" : !ltl.sequence
}
