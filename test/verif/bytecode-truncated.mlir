// A truncated or damaged bytecode file is refused with a diagnostic.
// RUN: orvane-opt %s --emit-bytecode -o %t.mlirbc
// RUN: head -c 4 %t.mlirbc > %t.magic.mlirbc
// RUN: not orvane-opt %t.magic.mlirbc 2>&1 | FileCheck %s
// RUN: head -c 100 %t.mlirbc > %t.head.mlirbc
// RUN: not orvane-opt %t.head.mlirbc 2>&1 | FileCheck %s
// RUN: head -c -40 %t.mlirbc > %t.tail.mlirbc
// RUN: not orvane-opt %t.tail.mlirbc 2>&1 | FileCheck %s
// RUN: head -c -1 %t.mlirbc > %t.last.mlirbc
// RUN: not orvane-opt %t.last.mlirbc 2>&1 | FileCheck %s
// The version right after the magic number, raised beyond any known one.
// RUN: cp %t.mlirbc %t.version.mlirbc
// RUN: printf '\177' | dd of=%t.version.mlirbc bs=1 seek=4 conv=notrunc 2>/dev/null
// RUN: not orvane-opt %t.version.mlirbc 2>&1 | FileCheck %s --check-prefix=VERSION

// CHECK-NOT: crashed
// CHECK: error: attempting to parse
// CHECK-NOT: crashed
// VERSION: error: bytecode version {{[0-9]+}} is newer than the current version

func.func @f(%p: i1, %clk: i1, %rst: i1, %x: i8) -> i1 {
  verif.assert %p label "a" : i1
  verif.clocked_cover %p, negedge %clk : i1
  %s = verif.format_verilog_string "x=%d"(%x) : i8
  verif.print %s
  %r = verif.has_been_reset %clk, sync %rst
  return %r : i1
}
