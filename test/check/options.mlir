// Parallel runs report in file order, exactly as one thread does.
// RUN: not orvane-check %s -j 1 > %t.serial
// RUN: not orvane-check %s -j 4 > %t.parallel
// RUN: sed 's/ [0-9.]*s$//' %t.serial > %t.serial.bare
// RUN: sed 's/ [0-9.]*s$//' %t.parallel > %t.parallel.bare
// RUN: diff %t.serial.bare %t.parallel.bare
// RUN: FileCheck %s --check-prefix=ALL < %t.serial
// ALL: PASS first (formal)
// ALL-NEXT: FAIL second (formal)
// ALL: PASS third (formal)
// ALL-NEXT: FAIL ../../escape (formal, depth 3)
// ALL: PASS fifth (formal; vacuous: no run satisfies the assumptions beyond step 0)
// ALL-NEXT: 3 passed, 2 failed

// A solver program gives the same verdicts at the same steps; the script
// is the one --emit-smtlib writes.
// RUN: not orvane-check %s --solver z3 | grep -E '^(PASS|FAIL|ERROR|UNKNOWN)|violated|passed' | sed 's/ [0-9.]*s$//' > %t.program
// RUN: grep -E '^(PASS|FAIL|ERROR|UNKNOWN)|violated|passed' %t.serial.bare > %t.inprocess
// RUN: diff %t.inprocess %t.program
// RUN: orvane-check %s --filter second --emit-smtlib | FileCheck %s --check-prefix=SMTLIB
// SMTLIB: ; second
// SMTLIB: (set-logic QF_BV)
// SMTLIB: (declare-const
// SMTLIB: (check-sat)

// No progress line when standard error is not a terminal.
// RUN: orvane-check %s --filter first 2>&1 >/dev/null | count 0

// Shards split the problems between runs: K, K+N, ... of the file.
// RUN: orvane-check %s --shard 1/2 | FileCheck %s --check-prefix=SHARD1
// RUN: not orvane-check %s --shard 2/2 | FileCheck %s --check-prefix=SHARD2
// RUN: orvane-check %s --shard 5/5 | FileCheck %s --check-prefix=SHARD5
// SHARD1: PASS first
// SHARD1-NEXT: PASS third
// SHARD1-NEXT: PASS fifth
// SHARD1-NEXT: 3 passed, 0 failed
// SHARD2: FAIL second
// SHARD2: FAIL ../../escape
// SHARD2: 0 passed, 2 failed
// SHARD5: PASS fifth
// SHARD5-NEXT: 1 passed, 0 failed

// Filters match names and statement labels, anywhere in them.
// RUN: orvane-check %s --filter 'ir' | FileCheck %s --check-prefix=NAME
// RUN: not orvane-check %s --filter '^wrap$' | FileCheck %s --check-prefix=LABEL
// RUN: %status 2 orvane-check %s --filter 'nothing matches' 2>&1 | FileCheck %s --check-prefix=NONE
// NAME: PASS first
// NAME-NEXT: PASS third
// NAME-NEXT: 2 passed, 0 failed
// LABEL: FAIL second
// LABEL-NEXT: violated: wrap
// LABEL: 0 passed, 1 failed
// NONE: orvane-check: error: --filter: no problem name or statement label matches 'nothing matches'
// NONE-NOT: passed

// One waveform per failing problem, named safely inside the directory.
// RUN: rm -rf %t.vcd && mkdir -p %t.vcd/inner
// RUN: not orvane-check %s --vcd %t.vcd/inner
// RUN: ls %t.vcd/inner | FileCheck %s --check-prefix=FILES
// RUN: ls %t.vcd | FileCheck %s --check-prefix=OUTSIDE
// RUN: FileCheck %s --check-prefix=VCD < %t.vcd/inner/second.vcd
// RUN: FileCheck %s --check-prefix=SEQ < %t.vcd/inner/______escape.vcd
// FILES: ______escape.vcd
// FILES-NEXT: second.vcd
// FILES-NOT: vcd
// OUTSIDE: inner
// OUTSIDE-NOT: escape
// VCD: $timescale
// VCD: $scope module second $end
// VCD: $var wire 8 [[X:[^ ]+]] {{%?}}x $end
// VCD: $enddefinitions $end
// VCD: #0
// VCD: b11111111 [[X]]
// SEQ: $var wire 4 [[R:[^ ]+]] {{%?}}r $end
// SEQ: #0
// SEQ-NEXT: $dumpvars
// SEQ: b0 [[R]]
// SEQ: #2
// SEQ: b1 [[R]]
// SEQ: #4
// SEQ: b10 [[R]]

// A run's waveforms replace those an earlier run on the same input wrote
// there, and no other file: a passing run leaves none of its own, and the
// waveform of another input (a copy's `second`) stays.
// RUN: echo 'not a waveform of ours' > %t.vcd/inner/mine.vcd
// RUN: touch %t.vcd/inner/notes.txt
// RUN: cp %s %t.copy.mlir
// RUN: not orvane-check %t.copy.mlir --filter second --vcd %t.vcd/inner
// RUN: orvane-check %s --filter first --vcd %t.vcd/inner
// RUN: ls %t.vcd/inner | FileCheck %s --check-prefix=CLEARED
// CLEARED-NOT: escape
// CLEARED: mine.vcd
// CLEARED-NEXT: notes.txt
// CLEARED-NEXT: second.vcd

verif.formal @first {} {
  %t = hw.constant true
  verif.assert %t label "trivial" : i1
}
verif.formal @second {} {
  %x = verif.symbolic_value : i8
  %one = hw.constant 1 : i8
  %y = arith.addi %x, %one : i8
  %ok = arith.cmpi ugt, %y, %x : i8
  verif.assert %ok label "wrap" : i1
}
verif.formal @third {} {
  %x = verif.symbolic_value : i8
  %ok = arith.cmpi eq, %x, %x : i8
  verif.assert %ok : i1
}
verif.formal @"../../escape" {depth = 3 : i64} {
  %clk = verif.symbolic_value : !seq.clock
  %one = hw.constant 1 : i4
  %next = arith.addi %r, %one : i4
  %r = seq.compreg %next, %clk initial 0 : i4
  %two = hw.constant 2 : i4
  %ok = arith.cmpi ult, %r, %two : i4
  verif.assert %ok : i1
}
verif.formal @fifth {} {
  %f = hw.constant false
  verif.assume %f : i1
  verif.assert %f : i1
}
