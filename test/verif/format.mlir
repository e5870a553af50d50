// RUN: orvane-opt %s | FileCheck %s
// RUN: orvane-opt %s | orvane-opt | FileCheck %s
// RUN: orvane-opt %s --mlir-print-op-generic | orvane-opt | FileCheck %s

// CHECK-LABEL: func.func @forms
// CHECK-SAME: (%[[X:.+]]: i8, %[[Y:.+]]: i1)
func.func @forms(%x: i8, %y: i1) -> (!hw.string, !hw.string, !hw.string, !hw.string, !hw.string) {
  // CHECK-NEXT: = verif.format_verilog_string "x=%d y=%b"(%[[X]], %[[Y]]) : i8, i1{{$}}
  %0 = verif.format_verilog_string "x=%d y=%b"(%x, %y) : i8, i1
  // Specifiers are not matched against the substitutions.
  // CHECK-NEXT: = verif.format_verilog_string "%d %d"(%[[X]]) : i8 {tag}{{$}}
  %1 = verif.format_verilog_string "%d %d"(%x) : i8 {tag}
  // Without substitutions nothing follows the colon.
  // CHECK-NEXT: = verif.format_verilog_string "none"() : {{$}}
  %2 = verif.format_verilog_string "none"() :
  // CHECK-NEXT: = verif.format_verilog_string "none"() :  {tag}{{$}}
  %3 = verif.format_verilog_string "none"() : {tag}
  // CHECK-NEXT: = verif.format_verilog_string "q\22\0A"(%[[Y]]) : i1{{$}}
  %4 = "verif.format_verilog_string"(%y) <{formatString = "q\"\n"}> : (i1) -> !hw.string
  return %0, %1, %2, %3, %4 : !hw.string, !hw.string, !hw.string, !hw.string, !hw.string
}
