// Input that has no SystemVerilog form is an error on its operation.
// RUN: orvane-translate --export-verilog --split-input-file --verify-diagnostics %s
// Nothing reaches standard output then, not even the modules before it.
// RUN: not orvane-translate --export-verilog %S/Inputs/partly-unsupported.mlir > %t.out 2> %t.err
// RUN: count 0 < %t.out
// RUN: FileCheck --check-prefix=ERR %s < %t.err
// ERR: error: 'verif.has_been_reset' is not supported by the SystemVerilog export

// expected-error @+1 {{'verif.lec' is not supported by the SystemVerilog export}}
verif.lec first {
^bb0(%a: i1):
  verif.yield %a : i1
} second {
^bb0(%b: i1):
  verif.yield %b : i1
}

// -----

func.func @f() {
  return
} // expected-error @-2 {{'func.func' is not supported by the SystemVerilog export}}

// -----

hw.module @m {
^bb0(%clk: i1, %rst: i1):
  // expected-error @+1 {{'verif.has_been_reset' is not supported by the SystemVerilog export}}
  %r = verif.has_been_reset %clk, async %rst
}

// -----

hw.module @m {
^bb0(%p: i1, %c: i1):
  // expected-error @+1 {{'ltl.clock' is not supported by the SystemVerilog export: results of type '!ltl.sequence' have no SystemVerilog form}}
  %s = ltl.clock %p, posedge %c : i1
}

// -----

// expected-error @+1 {{port 0 of type 'index' has no SystemVerilog form}}
hw.module @m {
^bb0(%i: index):
}

// -----

hw.module @m {
^bb0(%a: i8):
  // expected-error @+1 {{'builtin.unrealized_conversion_cast' is not supported by the SystemVerilog export: only the identity cast is exported}}
  %b = builtin.unrealized_conversion_cast %a : i8 to i4
}

// -----

hw.module @m {
^bb0(%a: i8):
  // expected-error @+1 {{'verif.symbolic_value' is not supported by the SystemVerilog export: symbolic values are exported in formal tests only}}
  %x = verif.symbolic_value : i8
}

// -----

hw.module @m {
^bb0(%a: i8):
  %s = verif.format_verilog_string "%d"(%a) : i8
  // expected-error @+1 {{'verif.print' is not supported by the SystemVerilog export: a print needs the one clock of a module or harness}}
  verif.print %s
}

// -----

// expected-error @+1 {{a design has one clock; this module has 2 clock arguments}}
hw.module @m {
^bb0(%c0: !seq.clock, %c1: !seq.clock, %a: i8):
}

// -----

// A print's format must take exactly its values, in forms that every tool
// reads.
hw.module @m {
^bb0(%clk: !seq.clock, %a: i8):
  %few = verif.format_verilog_string "%d %d\n"(%a) : i8
  // expected-error @+1 {{'verif.print' is not supported by the SystemVerilog export: its format string takes 2 values and is given 1}}
  verif.print %few
  %many = verif.format_verilog_string "%0h"(%a, %a) : i8, i8
  // expected-error @+1 {{'verif.print' is not supported by the SystemVerilog export: its format string takes 1 value and is given 2}}
  verif.print %many
  %unknown = verif.format_verilog_string "%q\n"(%a) : i8
  // expected-error @+1 {{'verif.print' is not supported by the SystemVerilog export: its format string has '%q', which is not a conversion the export writes}}
  verif.print %unknown
  %flag = verif.format_verilog_string "%-4d"(%a) : i8
  // expected-error @+1 {{its format string has '%-', which is not a conversion the export writes}}
  verif.print %flag
  %open = verif.format_verilog_string "100%"() :
  // expected-error @+1 {{its format string ends in an unfinished '%'}}
  verif.print %open
}

// -----

hw.module @m {
^bb0(%c: !seq.clock):
  %t = verif.format_verilog_string "inner"() :
  // expected-error @+1 {{'verif.format_verilog_string' is not supported by the SystemVerilog export: substitutions of type '!hw.string' are not exported}}
  %s = verif.format_verilog_string "%s"(%t) : !hw.string
  verif.print %s
}

// -----

verif.formal @two_clocks {} {
  %c0 = verif.symbolic_value : !seq.clock
  // expected-error @+1 {{a formal test has one clock; this is a second symbolic clock}}
  %c1 = verif.symbolic_value : !seq.clock
  %x = verif.symbolic_value : i8
  %r0 = seq.compreg %x, %c0 : i8
}

// -----

// Clocks that have no meaning in a design: the inverted design clock for a
// register, a clock signal computed from the design clock's level, a clock
// that the export does not follow (even an identity cast).
hw.module @clocks {
^bb0(%clk: !seq.clock, %s: i1, %x: i4):
  %inv = seq.clock_inv %clk
  %inv2 = seq.clock_inv %inv
  %inv3 = seq.clock_inv %inv2
  // expected-error @+1 {{'seq.compreg' on the inverted design clock has no meaning: the design clock ticks once per cycle and has no level of its own}}
  %r0 = seq.compreg %x, %inv3 : i4
  %level = seq.from_clock %clk
  %gate = arith.andi %level, %s : i1
  %gated = seq.to_clock %gate
  // expected-error @+1 {{'seq.compreg' has a gated clock: its clock signal depends on the design clock's level other than through clock conversions}}
  %r1 = seq.compreg %x, %gated : i4
  %ok = arith.cmpi ne, %r0, %r1 : i4
  // expected-error @+1 {{'verif.clocked_assert' has a gated clock}}
  verif.clocked_assert %ok, posedge %gate : i1
  %held = builtin.unrealized_conversion_cast %clk : !seq.clock to !seq.clock
  // expected-error @+1 {{'seq.compreg' has a clock that is neither the design clock, a constant clock nor a clock made from a signal}}
  %r2 = seq.compreg %x, %held : i4
}

// -----

hw.module @own_clock {
^bb0(%clk: !seq.clock, %x: i1):
  %c = seq.to_clock %bit
  // expected-error @+1 {{'seq.compreg' has a clock that depends on the register's own value within a cycle}}
  %r = seq.compreg %x, %c : i1
  %bit = arith.xori %r, %x : i1
}

// -----

// A signal clocked by the design clock is no gating.
verif.formal @own_clock {depth = 3 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %x = verif.symbolic_value : i1
  %c = seq.to_clock %t
  %t = seq.compreg %x, %clk : i1
  %r = seq.compreg %t, %c : i1
  %d = seq.compreg %x, %cr : i1
  %cr = seq.to_clock %rbit
  // expected-error @+1 {{'seq.compreg' has a clock that depends on the register's own value within a cycle}}
  %q = seq.compreg %x, %cq : i1
  %cq = seq.to_clock %q2
  %q2 = seq.compreg %q, %cq2 : i1
  %cq2 = seq.to_clock %q
  %rbit = arith.xori %r, %x : i1
}

// -----

// expected-error @+1 {{clock 0 is not driven as the export supports: 'init' must yield a 'seq.const_clock' and 'loop' the clock or its 'seq.clock_inv'}}
verif.bmc bound 4 num_regs 0 initial_values [] init {
  %t = hw.constant 1 : i1
  %c = seq.to_clock %t
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  verif.yield
}

// -----

verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %x: i8):
  // expected-error @+1 {{'seq.compreg' is not supported by the SystemVerilog export: registers of a bounded model checking problem are the circuit's last arguments}}
  %r = seq.compreg %x, %clk : i8
  verif.yield
}

// -----

hw.module @loop {
^bb0(%a: i8):
  // expected-error @+1 {{is on a combinational cycle, which has no SystemVerilog form}}
  %x = arith.addi %a, %y : i8
  %y = arith.addi %x, %a : i8
}

// -----

hw.module @m {
^bb0(%a: i8):
  // expected-error @+1 {{'arith.maxsi' is not supported by the SystemVerilog export}}
  %b = arith.maxsi %a, %a : i8
}

// -----

verif.bmc bound 4 num_regs 1 initial_values [unit] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %r: i8):
  %t = arith.trunci %r : i8 to i4
  // expected-error @+1 {{the next value of register 0 is of type 'i4', not 'i8'}}
  verif.yield %t : i4
}

// -----

// An initial value is read at its own width only: never truncated or
// extended to its register's.
// expected-error @+1 {{initial value 0 (256 : i16) does not have the type of register 0 ('i8')}}
verif.bmc bound 2 num_regs 1 initial_values [256 : i16] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %r: i8):
  verif.yield %r : i8
}

// -----

// Every operation that does not export is reported, not only the first.
hw.module @first {
^bb0(%a: i8, %clk: i1, %rst: i1):
  // expected-error @+1 {{'arith.maxsi' is not supported by the SystemVerilog export}}
  %b = arith.maxsi %a, %a : i8
  // expected-error @+1 {{'verif.has_been_reset' is not supported by the SystemVerilog export}}
  %r = verif.has_been_reset %clk, async %rst
  %c = arith.addi %b, %a : i8
  // expected-error @+1 {{'arith.minui' is not supported by the SystemVerilog export}}
  %d = arith.minui %c, %a : i8
}
// expected-error @+1 {{'verif.lec' is not supported by the SystemVerilog export}}
verif.lec first {
^bb0(%a: i1):
  verif.yield %a : i1
} second {
^bb0(%b: i1):
  verif.yield %b : i1
}
verif.formal @second {} {
  %x = verif.symbolic_value : i8
  // expected-error @+1 {{'arith.maxui' is not supported by the SystemVerilog export}}
  %y = arith.maxui %x, %x : i8
}
