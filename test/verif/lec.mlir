// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s

// CHECK-LABEL: %{{.+}} = verif.lec : i1 first {
// CHECK-NEXT:  ^bb0(%[[A:.+]]: i8, %{{.+}}: i1):
// CHECK-NEXT:    verif.yield %[[A]] : i8
// CHECK-NEXT:  } second {
// CHECK-NEXT:  ^bb0(%{{.+}}: i8, %[[E:.+]]: i1):
// CHECK-NEXT:    %[[C:.+]] = hw.constant 3 : i8
// CHECK-NEXT:    verif.yield %[[C]] : i8
// CHECK-NEXT:  }
%eq = verif.lec : i1 first {
^bb0(%a: i8, %en: i1):
  verif.yield %a : i8
} second {
^bb0(%b: i8, %en: i1):
  %c = hw.constant 3 : i8
  verif.yield %c : i8
}

// Attributes come before the colon; circuits without outputs print without
// their yields; a colon without a type gives no result.
// CHECK-LABEL: verif.lec {tag = "x"} : i1 first {
// CHECK-NEXT:  } second {
// CHECK-NEXT:  }
%tagged = verif.lec {tag = "x"} : i1 first {} second {}
// CHECK-LABEL: verif.lec {tag = "y"} first {
// CHECK-NEXT:  } second {
// CHECK-NEXT:  }
verif.lec {tag = "y"} : first {} second {}

// CHECK-LABEL: verif.refines first {
// CHECK-NEXT:  ^bb0(%[[A:.+]]: i1):
// CHECK-NEXT:    verif.yield %[[A]] : i1
// CHECK-NEXT:  } second {
// CHECK-NEXT:  ^bb0(%{{.+}}: i1):
// CHECK-NEXT:    %[[T:.+]] = hw.constant true
// CHECK-NEXT:    verif.yield %[[T]] : i1
// CHECK-NEXT:  }
verif.refines first {
^bb0(%a: i1):
  verif.yield %a : i1
} second {
^bb0(%b: i1):
  %t = hw.constant true
  verif.yield %t : i1
}
// CHECK-LABEL: %{{.+}} = verif.refines : i1 first {
%r = verif.refines : i1 first {} second {}
