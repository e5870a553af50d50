// RUN: orvane-opt %s | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s --emit-bytecode | orvane-opt | FileCheck %s --strict-whitespace
// RUN: orvane-opt %s | orvane-opt --mlir-print-op-generic | FileCheck %s --check-prefix=NAME
// Printing with name locations renames results; the names still survive.
// RUN: orvane-opt %s --mlir-use-nameloc-as-prefix | orvane-opt --mlir-print-op-generic | FileCheck %s --check-prefix=NAME

// Every kind of name, in the form the printer writes it.
// CHECK-LABEL: {{^}}  verif.formal @names {} {
// CHECK-NEXT: {{^}}    %0 = verif.symbolic_value : i1{{$}}
// CHECK-NEXT: {{^}}    %x = verif.symbolic_value : i8{{$}}
// CHECK-NEXT: {{^}}    %x_0 = verif.symbolic_value name "x" : i8{{$}}
// CHECK-NEXT: {{^}}    %1 = verif.symbolic_value name "" : i8{{$}}
// CHECK-NEXT: {{^}}    %a_b = verif.symbolic_value name "a b" : i8{{$}}
// CHECK-NEXT: {{^}}    %_1x = verif.symbolic_value name "1x" : i8{{$}}
// CHECK-NEXT: {{^}}    %x.y23 = verif.symbolic_value name "x.y#" : i8{{$}}
// CHECK-NEXT: {{^}}    %_12 = verif.symbolic_value name "12" : i8{{$}}
// CHECK-NEXT: {{^}}    %_12_1 = verif.symbolic_value : i8{{$}}
// CHECK-NEXT: {{^}}    %x_0_1 = verif.symbolic_value name "x_0" {tag} : !seq.clock{{$}}
// CHECK-NEXT: {{^}}    %s = verif.symbolic_value : !hw.string{{$}}
// CHECK-NEXT: {{^}}    %t = verif.symbolic_value name ("t" : i8) : i8{{$}}
// CHECK-NEXT: {{^}}    %u = verif.symbolic_value name ("u" : !seq.clock) {tag} : i1{{$}}
// CHECK-NEXT: {{^}}  }
// NAME-LABEL: "verif.formal"() <{parameters = {}, sym_name = "names"}>
// NAME-NEXT: "verif.symbolic_value"() : () -> i1
// NAME-NEXT: "verif.symbolic_value"() <{name = "x"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "x"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = ""}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "a b"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "1x"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "x.y#"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "12"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "_12_1"}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "x_0"}> {tag} : () -> !seq.clock
// NAME-NEXT: "verif.symbolic_value"() <{name = "s"}> : () -> !hw.string
// NAME-NEXT: "verif.symbolic_value"() <{name = "t" : i8}> : () -> i8
// NAME-NEXT: "verif.symbolic_value"() <{name = "u" : !seq.clock}> {tag} : () -> i1
verif.formal @names {} {
  %0 = verif.symbolic_value : i1 loc("n0")
  %x = verif.symbolic_value : i8 loc("n1")
  %x_0 = verif.symbolic_value name "x" : i8
  %1 = verif.symbolic_value name "" : i8
  %a_b = verif.symbolic_value name "a b" : i8
  %_1x = verif.symbolic_value name "1x" : i8
  %x.y23 = verif.symbolic_value name "x.y#" : i8
  %_12 = verif.symbolic_value name "12" : i8
  %_12_1 = verif.symbolic_value : i8
  %x_0_1 = verif.symbolic_value name "x_0" {tag} : !seq.clock
  %s = verif.symbolic_value : !hw.string
  // A typed name keeps its type.
  %t = verif.symbolic_value name ("t" : i8) : i8
  %u = "verif.symbolic_value"() <{name = "u" : !seq.clock}> {tag} : () -> i1
}

// Directly in a hardware module; a port already holds `%arg0`.
// CHECK-LABEL: {{^}}  hw.module @m {
// CHECK-NEXT: {{^}}  ^bb0(%arg0: i1):
// CHECK-NEXT: {{^}}    %arg0_0 = verif.symbolic_value name "arg0" : i4{{$}}
// CHECK-NEXT: {{^}}    %y = verif.symbolic_value : i4{{$}}
// NAME-LABEL: "hw.module"
// NAME: "verif.symbolic_value"() <{name = "arg0"}> : () -> i4
// NAME-NEXT: "verif.symbolic_value"() <{name = "y"}> : () -> i4
hw.module @m {
^bb0(%arg0: i1):
  %arg0_0 = verif.symbolic_value name "arg0" : i4
  %y = verif.symbolic_value : i4
}

// Text a person writes: the result name is the name, an explicit one wins,
// `unnamed` and numbers give none.
// CHECK-LABEL: verif.formal @written {} {
// CHECK-NEXT: %a = verif.symbolic_value : i1{{$}}
// CHECK-NEXT: %b = verif.symbolic_value : i1{{$}}
// CHECK-NEXT: %0 = verif.symbolic_value : i1{{$}}
// CHECK-NEXT: %1 = verif.symbolic_value : i1{{$}}
// CHECK-NEXT: %c = verif.symbolic_value : i1{{$}}
verif.formal @written {} {
  %a = verif.symbolic_value : i1
  %other = verif.symbolic_value name "b" : i1
  %named = verif.symbolic_value unnamed : i1
  %42 = verif.symbolic_value : i1
  %4 = verif.symbolic_value {name = "c"} : i1
}
