// RUN: orvane-opt %s --cse | FileCheck %s
// RUN: orvane-opt %s --canonicalize | FileCheck %s --check-prefix=DCE

// Identical formats merge; prints are kept, each of them.
// CHECK-LABEL: func.func @merge
// CHECK-NEXT: %[[S:.+]] = verif.format_verilog_string "a"(%arg0) : i8
// CHECK-NEXT: %[[T:.+]] = verif.format_verilog_string "b"(%arg0) : i8
// CHECK-NEXT: verif.print %[[S]]
// CHECK-NEXT: verif.print %[[S]]
// CHECK-NEXT: verif.print %[[T]]
// CHECK-NEXT: verif.print %[[T]]
// CHECK-NEXT: return
func.func @merge(%x: i8) {
  %0 = verif.format_verilog_string "a"(%x) : i8
  %1 = verif.format_verilog_string "a"(%x) : i8
  %2 = verif.format_verilog_string "b"(%x) : i8
  verif.print %0
  verif.print %1
  verif.print %2
  verif.print %2
  return
}

// An unused format is erased, a print never.
// DCE-LABEL: func.func @dead
// DCE-NEXT: %[[S:.+]] = verif.format_verilog_string "used"() :
// DCE-NEXT: verif.print %[[S]]
// DCE-NEXT: return
func.func @dead(%x: i8) {
  %0 = verif.format_verilog_string "unused"(%x) : i8
  %1 = verif.format_verilog_string "used"() :
  verif.print %1
  return
}
