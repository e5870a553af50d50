// RUN: orvane-opt %s --symbol-dce | FileCheck %s

// An unused private harness may be discarded; a public one may not.
// CHECK-NOT: @unused_private
// CHECK: verif.simulation @kept_public
// CHECK-NOT: @unused_private
verif.simulation @unused_private {} attributes {sym_visibility = "private"} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}
verif.simulation @kept_public {} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init, %init : i1, i1
}
