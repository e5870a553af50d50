// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// A region written as `{}` gets one block holding an operand-less yield; the
// printer leaves that yield out again.
// CHECK-LABEL: verif.lec first {
// CHECK-NEXT:  } second {
// CHECK-NEXT:  }
// GENERIC:      "verif.lec"() ({
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }, {
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }) : () -> ()
verif.lec first {} second {}

// A written trivial yield is left out just the same; one with an attribute
// or with operands is printed, with the dictionary after the types.
// CHECK-LABEL: verif.refines first {
// CHECK-NEXT:  ^bb0(%{{.+}}: i1):
// CHECK-NEXT:    verif.yield {note = "x"}
// CHECK-NEXT:  } second {
// CHECK-NEXT:  ^bb0(%{{.+}}: i1):
// CHECK-NEXT:    verif.yield {note = "y"}
// CHECK-NEXT:  }
verif.refines first {
^bb0(%a: i1):
  verif.yield {note = "x"}
} second {
^bb0(%b: i1):
  verif.yield {note = "y"}
}

// CHECK-LABEL: verif.lec first {
// CHECK-NEXT:  ^bb0(%[[A:.+]]: i1):
// CHECK-NEXT:    verif.yield %[[A]] : i1 {note = "y"}
// CHECK-NEXT:  } second {
// CHECK-NEXT:  ^bb0(%[[B:.+]]: i1):
// CHECK-NEXT:    verif.yield %[[B]] : i1
// CHECK-NEXT:  }
verif.lec first {
^bb0(%a: i1):
  verif.yield %a : i1 {note = "y"}
} second {
^bb0(%b: i1):
  verif.yield %b : i1
}

// CHECK-LABEL: verif.refines first {
// CHECK-NEXT:  ^bb0(%{{.+}}: i8):
// CHECK-NEXT:  } second {
// CHECK-NEXT:  ^bb0(%{{.+}}: i8):
// CHECK-NEXT:  }
// GENERIC:      ^bb0(%{{.+}}: i8):
// GENERIC-NEXT:   "verif.yield"() : () -> ()
// GENERIC-NEXT: }, {
// GENERIC-NEXT: ^bb0(%{{.+}}: i8):
// GENERIC-NEXT:   "verif.yield"() : () -> ()
verif.refines first {
^bb0(%a: i8):
  verif.yield
} second {
^bb0(%b: i8):
}

// Operands may carry a result number.
// CHECK-LABEL: verif.simulation @numbered {} {
// CHECK-NEXT:  ^bb0(%clock: !seq.clock, %init: i1):
// CHECK-NEXT:    verif.yield %init, %init : i1, i1
// CHECK-NEXT:  }
verif.simulation @numbered {} {
^bb0(%clock: !seq.clock, %init: i1):
  verif.yield %init#0, %init : i1, i1
}
