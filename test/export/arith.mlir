// Every arith operation as a continuous assignment of the result's width.
// Division, remainder and shifts carry their own guards, so that dividing
// by zero and shifting by the width or more give the SMT-LIB results.
// RUN: orvane-translate --export-verilog %s | FileCheck %s
// RUN: orvane-translate --export-verilog %s -o %t.sv && python3 %S/Inputs/svtools.py lint %t.sv

// CHECK-LABEL: module arith(
// CHECK-NEXT:   input logic [7:0] a,
// CHECK-NEXT:   input logic [7:0] b,
// CHECK-NEXT:   input logic p,
// CHECK-NEXT:   input logic [3:0] in3
// CHECK-NEXT: );
// CHECK-DAG: logic [15:0] zx;
// CHECK-DAG: logic [2:0] tr;
// CHECK-DAG: logic t1;
// CHECK:      assign add = a + b;
// CHECK-NEXT: assign sub = a - b;
// CHECK-NEXT: assign mul = a * b;
// CHECK-NEXT: assign and_ = a & b;
// CHECK-NEXT: assign or_ = a | b;
// CHECK-NEXT: assign xor_ = a ^ b;
// CHECK-NEXT: assign du = (b == 8'h0) ? 8'hFF : a / b;
// CHECK-NEXT: assign ru = (b == 8'h0) ? a : a % b;
// Signed division on the magnitudes: the sign of the quotient is the xor of
// the signs, the remainder takes the dividend's.
// CHECK-NEXT: assign ds_lhs_abs = a[7] ? -a : a;
// CHECK-NEXT: assign ds_rhs_abs = b[7] ? -b : b;
// CHECK-NEXT: assign ds_abs = (ds_rhs_abs == 8'h0) ? 8'hFF : ds_lhs_abs / ds_rhs_abs;
// CHECK-NEXT: assign ds = (a[7] ^ b[7]) ? -ds_abs : ds_abs;
// CHECK-NEXT: assign rs_lhs_abs = a[7] ? -a : a;
// CHECK-NEXT: assign rs_rhs_abs = b[7] ? -b : b;
// CHECK-NEXT: assign rs_abs = (rs_rhs_abs == 8'h0) ? rs_lhs_abs : rs_lhs_abs % rs_rhs_abs;
// CHECK-NEXT: assign rs = a[7] ? -rs_abs : rs_abs;
// CHECK-NEXT: assign shl = (b < 8'h8) ? a << b : 8'h0;
// CHECK-NEXT: assign shru = (b < 8'h8) ? a >> b : 8'h0;
// CHECK-NEXT: assign shrs = (b < 8'h8) ? $unsigned($signed(a) >>> b) : {8{a[7]}};
// CHECK-NEXT: assign eq = a == b;
// CHECK-NEXT: assign ne = a != b;
// CHECK-NEXT: assign slt = $signed(a) < $signed(b);
// CHECK-NEXT: assign sle = $signed(a) <= $signed(b);
// CHECK-NEXT: assign sgt = $signed(a) > $signed(b);
// CHECK-NEXT: assign sge = $signed(a) >= $signed(b);
// CHECK-NEXT: assign ult = a < b;
// CHECK-NEXT: assign ule = a <= b;
// CHECK-NEXT: assign ugt = a > b;
// CHECK-NEXT: assign uge = a >= b;
// CHECK-NEXT: assign sel = p ? a : b;
// CHECK-NEXT: assign zx = {8'h0, a};
// CHECK-NEXT: assign sx = {{[{][{]}}8{a[7]{{[}][}]}}, a};
// CHECK-NEXT: assign sx1 = {{[{][{]}}3{p{{[}][}]}}, p};
// CHECK-NEXT: assign tr = a[2:0];
// CHECK-NEXT: assign t1 = a[0];
// CHECK-NEXT: assign d1_lhs_abs = p ? -p : p;
// CHECK:      assign c = 8'hC8;
// CHECK-NEXT: assign c_1 = 4'h9;
// CHECK-NEXT: assign id = in3;
// CHECK-NEXT: endmodule
hw.module @arith {
^bb0(%a: i8 loc("a"), %b: i8 loc("b"), %p: i1 loc("p"), %u: i4):
  %add = arith.addi %a, %b : i8 loc("add")
  %sub = arith.subi %a, %b : i8 loc("sub")
  %mul = arith.muli %a, %b : i8 loc("mul")
  %and = arith.andi %a, %b : i8 loc("and")
  %or = arith.ori %a, %b : i8 loc("or")
  %xor = arith.xori %a, %b : i8 loc("xor")
  %du = arith.divui %a, %b : i8 loc("du")
  %ru = arith.remui %a, %b : i8 loc("ru")
  %ds = arith.divsi %a, %b : i8 loc("ds")
  %rs = arith.remsi %a, %b : i8 loc("rs")
  %shl = arith.shli %a, %b : i8 loc("shl")
  %shru = arith.shrui %a, %b : i8 loc("shru")
  %shrs = arith.shrsi %a, %b : i8 loc("shrs")
  %eq = arith.cmpi eq, %a, %b : i8 loc("eq")
  %ne = arith.cmpi ne, %a, %b : i8 loc("ne")
  %slt = arith.cmpi slt, %a, %b : i8 loc("slt")
  %sle = arith.cmpi sle, %a, %b : i8 loc("sle")
  %sgt = arith.cmpi sgt, %a, %b : i8 loc("sgt")
  %sge = arith.cmpi sge, %a, %b : i8 loc("sge")
  %ult = arith.cmpi ult, %a, %b : i8 loc("ult")
  %ule = arith.cmpi ule, %a, %b : i8 loc("ule")
  %ugt = arith.cmpi ugt, %a, %b : i8 loc("ugt")
  %uge = arith.cmpi uge, %a, %b : i8 loc("uge")
  %sel = arith.select %p, %a, %b : i8 loc("sel")
  %zx = arith.extui %a : i8 to i16 loc("zx")
  %sx = arith.extsi %a : i8 to i16 loc("sx")
  %sx1 = arith.extsi %p : i1 to i4 loc("sx1")
  %tr = arith.trunci %a : i8 to i3 loc("tr")
  %t1 = arith.trunci %a : i8 to i1 loc("t1")
  %d1 = arith.divsi %p, %p : i1 loc("d1")
  %c = arith.constant 200 : i8
  %h = hw.constant 9 : i4
  %id = builtin.unrealized_conversion_cast %u : i4 to i4 loc("id")
}

// Verilator 5.006 gets the arithmetic shift wrong for amounts of more than
// 32 bits; past the guard, the low bits of the amount are all it needs.
// CHECK-LABEL: module wide(
// CHECK:      assign shrs = (b < 40'h28) ? $unsigned($signed(a) >>> b[5:0]) : {40{a[39]}};
// CHECK-NEXT: assign shrs33 = (c < 33'h21) ? $unsigned($signed(d) >>> c[5:0]) : {33{d[32]}};
// CHECK-NEXT: assign shrs32 = (e < 32'h20) ? $unsigned($signed(f) >>> e) : {32{f[31]}};
hw.module @wide {
^bb0(%a: i40 loc("a"), %b: i40 loc("b"), %c: i33 loc("c"), %d: i33 loc("d"), %e: i32 loc("e"), %f: i32 loc("f")):
  %shrs = arith.shrsi %a, %b : i40 loc("shrs")
  %shrs33 = arith.shrsi %d, %c : i33 loc("shrs33")
  %shrs32 = arith.shrsi %f, %e : i32 loc("shrs32")
}
