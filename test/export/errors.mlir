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
^bb0(%c0: !seq.clock, %c1: !seq.clock, %a: i8):
  %s = verif.format_verilog_string "%d"(%a) : i8
  // expected-error @+1 {{'verif.print' is not supported by the SystemVerilog export: a print needs the one clock of a module or harness}}
  verif.print %s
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
  %lo = seq.const_clock low
  %hi = seq.const_clock high
  %x = verif.symbolic_value : i8
  %r0 = seq.compreg %x, %lo : i8
  // expected-error @+1 {{the registers of a formal test must share one clock}}
  %r1 = seq.compreg %x, %hi : i8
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
