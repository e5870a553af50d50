// What BTOR2 cannot say is an error naming it.
// RUN: orvane-translate --export-btor2 --split-input-file --verify-diagnostics %s

hw.module @m {
^bb0(%clk: !seq.clock, %a: i1):
  // expected-error @+1 {{covers have no BTOR2 form}}
  verif.cover %a : i1
}

// -----

hw.module @m {
^bb0(%clk: !seq.clock, %a: i1):
  %c = seq.to_clock %a
  // expected-error @+1 {{the register is not on the design clock, which BTOR2 cannot say}}
  %r = seq.compreg %a, %c : i1
}

// -----

hw.module @m {
^bb0(%clk: !seq.clock, %a: i1, %b: i1):
  // expected-error @+1 {{the statement is not on the design clock, which BTOR2 cannot say}}
  verif.clocked_assert %a, posedge %b : i1
}

// -----

// expected-error @+1 {{'verif.lec' has no BTOR2 form: BTOR2 holds one design}}
verif.lec first {
^bb0(%x: i8):
  verif.yield %x : i8
} second {
^bb0(%x: i8):
  verif.yield %x : i8
}

// -----

hw.module @m {
^bb0(%clk: !seq.clock, %a: i8, %b: i8):
  // expected-error @+1 {{'arith.maxui' has no BTOR2 form}}
  %m = arith.maxui %a, %b : i8
  %z = hw.constant 0 : i8
  %ok = arith.cmpi ne, %m, %z : i8
  verif.assert %ok : i1
}

// -----

hw.module @m {
^bb0(%clk: !seq.clock, %a: i8):
  // expected-error @+1 {{combinational loop through 'arith.addi'}}
  %x = arith.addi %y, %a : i8
  %y = arith.addi %x, %a : i8
}

// -----

// expected-error @+1 {{a design has one clock; argument 1 is a second}}
hw.module @m {
^bb0(%clk: !seq.clock, %clk2: !seq.clock):
}

// -----

hw.module @m {
^bb0(%clk: !seq.clock, %a: i4, %i: i2):
  // expected-error @+1 {{an array of one value that is not a constant has no BTOR2 form}}
  %b = hw.array_broadcast %a : !hw.array<i2, i4>
  %e = hw.array_read %b[%i] : !hw.array<i2, i4>
  %z = hw.constant 0 : i4
  %ok = arith.cmpi eq, %e, %z : i4
  verif.assert %ok : i1
}
