// What the monitors refuse, the export refuses too, in either form: each an
// error on the operation at fault.
// RUN: orvane-translate --export-verilog --split-input-file --verify-diagnostics %s
// RUN: orvane-translate --export-verilog --sva --split-input-file --verify-diagnostics %s

// expected-error @+1 {{has temporal statements but no clock argument: their cycles are the ticks of the module's clock}}
hw.module @no_clock {
^bb0(%a: i1):
  %d = ltl.delay %a, 1 : i1
  verif.assert %d : !ltl.sequence
}

// -----

hw.module @liveness {
^bb0(%clk: !seq.clock, %a: i1):
  // expected-error @+1 {{'ltl.eventually' is a liveness property, which a bounded check can never show violated}}
  %e = ltl.eventually %a : i1
  verif.assert %e : !ltl.property
}

// -----

hw.module @data_clock {
^bb0(%clk: !seq.clock, %a: i1, %strobe: i1):
  %d = ltl.delay %a, 1 : i1
  // expected-error @+1 {{a temporal statement is checked on the design clock; this one is clocked by another signal}}
  verif.clocked_assert %d, posedge %strobe : !ltl.sequence
}

// -----

hw.module @long_wait {
^bb0(%clk: !seq.clock, %a: i1):
  // expected-error @+1 {{'ltl.delay' waits up to 257 cycles; the checker's monitors allow at most 256}}
  %d = ltl.delay %a, 200, 57 : i1
  verif.assert %d : !ltl.sequence
}

// -----

verif.formal @cover_of_property {} {
  %clk = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 1 : i1
  %i = ltl.implication %a, %d : i1, !ltl.sequence
  // expected-error @+1 {{a cover of a temporal property needs a sequence, not a property}}
  verif.cover %i : !ltl.property
}

// -----

verif.formal @two_clocks {} {
  %c1 = verif.symbolic_value : !seq.clock
  // expected-error @+1 {{a design has one clock; this is a second '!seq.clock' symbolic value}}
  %c2 = verif.symbolic_value : !seq.clock
  %a = verif.symbolic_value {orvane.fresh} : i1
  %d = ltl.delay %a, 1 : i1
  verif.assert %d : !ltl.sequence
}

// -----

// A bounded problem takes no temporal statement.
%r = verif.bmc bound 4 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  %n = seq.clock_inv %c
  verif.yield %n : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %a: i1):
  // expected-error @+1 {{'ltl.delay' is not supported by the SystemVerilog export}}
  %d = ltl.delay %a, 1 : i1
  verif.assert %d : !ltl.sequence
  verif.yield
}
