// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s

!s1 = !hw.typealias<"s1", !hw.string>
!s2 = !hw.typealias<"s2", !s1>

// The operand's type is written only when it is not the string type itself,
// so that prints of aliased strings read back.
// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[S:[^:]+]]: !hw.string, %[[A:[^:]+]]: ![[S1:.+]], %[[B:[^:]+]]: ![[S2:.+]])
func.func @forms(%s: !hw.string, %a: !s1, %b: !s2) {
  // CHECK-NEXT: verif.print %[[S]]{{$}}
  verif.print %s
  // CHECK-NEXT: verif.print %[[S]] {tag}{{$}}
  verif.print %s {tag}
  // CHECK-NEXT: verif.print %[[S]]{{$}}
  verif.print %s : !hw.string
  // CHECK-NEXT: verif.print %[[A]] : ![[S1]]{{$}}
  verif.print %a : !s1
  // Aliases of aliases are HW strings too.
  // CHECK-NEXT: verif.print %[[B]] {tag} : ![[S2]]{{$}}
  verif.print %b {tag} : !s2
  // CHECK-NEXT: verif.print %[[B]] : ![[S2]]{{$}}
  "verif.print"(%b) : (!s2) -> ()
  // CHECK-NEXT: %[[F:.+]] = verif.format_verilog_string
  // CHECK-NEXT: verif.print %[[F]]{{$}}
  %f = verif.format_verilog_string "x"() :
  verif.print %f
  return
}
