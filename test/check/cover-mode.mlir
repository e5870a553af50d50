// Cover mode: every cover reached has its own shortest trace, replayed, and
// waveform; one that is proved unreachable, or not reached within the depth,
// fails the problem. --keep-going: every failing assertion has its own
// shortest counterexample and the others are still decided.
//
// The counter rises by one per enabled cycle and stops at 9: it can first be
// c at cycle c, and never 200.
// RUN: not orvane-check %s --module covers --depth 6 --cover | FileCheck %s --check-prefix=COVER
// RUN: not orvane-check %s --module covers --depth 6 --cover --engine bmc --json | FileCheck %s --check-prefix=COVER-JSON
// RUN: orvane-check %s --module toggle --depth 3 --cover | FileCheck %s --check-prefix=ALL
// RUN: orvane-check %s --module covers --depth 6 | FileCheck %s --check-prefix=PLAIN
// RUN: rm -rf %t && not orvane-check %s --module covers --depth 6 --cover --vcd %t/covers
// RUN: FileCheck %s --check-prefix=VCD-FIVE --input-file %t/covers/covers-cover-five.vcd
// RUN: test -f %t/covers/covers-cover-two.vcd && not test -e %t/covers/covers.vcd

// COVER:      FAIL covers (module, depth 6)
// COVER-NEXT:   cover 'never' is unreachable
// COVER-NEXT:   cover five reached at step 5
// COVER-NEXT:   step 0:  inputs en=1  registers count=0x0
// COVER:        step 5:  inputs en={{[01]}}  registers count=0x5
// COVER-NEXT:   cover two reached at step 2
// COVER-NEXT:   step 0:  inputs en=1  registers count=0x0
// COVER-NEXT:   step 1:  inputs en=1  registers count=0x1
// COVER-NEXT:   step 2:  inputs en={{[01]}}  registers count=0x2
// COVER-NEXT:   cover never unreachable (proved:
// COVER-NEXT:   cover late unreachable
// COVER-NEXT: 0 passed, 1 failed

// Bounded model checking alone proves nothing: 'never' is only not reached.
// COVER-JSON:      "covers": [
// COVER-JSON:        "label": "five",
// COVER-JSON-NEXT:   "reached": true,
// COVER-JSON-NEXT:   "status": "reached",
// COVER-JSON-NEXT:   "step": 5,
// COVER-JSON-NEXT:   "trace": {
// COVER-JSON:        "label": "two",
// COVER-JSON-NEXT:   "reached": true,
// COVER-JSON-NEXT:   "status": "reached",
// COVER-JSON-NEXT:   "step": 2,
// COVER-JSON:        "label": "never",
// COVER-JSON-NEXT:   "reached": false,
// COVER-JSON-NEXT:   "status": "not_reached"
// COVER-JSON:        "label": "late",
// COVER-JSON-NEXT:   "reached": false,
// COVER-JSON-NEXT:   "status": "not_reached"
// COVER-JSON:      "message": "cover 'never' is not reached within 6 steps",
// COVER-JSON:      "status": "fail",
// COVER-JSON-NEXT: "step": 5,
// COVER-JSON-NEXT: "violated": "never"

// ALL:      {{PASS|PROVED}} toggle (module, depth 3)
// ALL:        cover high reached at step 1
// ALL-NEXT:   step 0:  registers bit=0
// ALL-NEXT:   step 1:  registers bit=1
// ALL-NEXT:   cover low reached at step 0
// ALL-NEXT:   step 0:  registers bit=0
// ALL-NEXT: 1 passed

// Outside cover mode covers are reported, without traces, and decide nothing.
// PLAIN:      PROVED covers (module, depth 6)
// PLAIN:        cover five reached at step 5
// PLAIN-NEXT:   cover two reached at step 2
// PLAIN-NEXT: cover never unreachable (proved:

// The waveform shows the cover's own value, reached at its last step.
// VCD-FIVE: $var wire 1 [[FIVE:[^ ]+]] five $end
// VCD-FIVE: #10
// VCD-FIVE-NOT: {{^}}#
// VCD-FIVE: 1[[FIVE]]
// VCD-FIVE-NEXT: #12

// RUN: not orvane-check %s --module asserts --depth 8 --keep-going | FileCheck %s --check-prefix=KEEP
// RUN: not orvane-check %s --module asserts --depth 8 --keep-going --engine bmc --json | FileCheck %s --check-prefix=KEEP-JSON
// RUN: not orvane-check %s --module asserts --depth 8 | FileCheck %s --check-prefix=FIRST
// RUN: not orvane-check %s --module asserts --depth 8 --keep-going --vcd %t/keep --certificate %t/keep.cert
// RUN: test -f %t/keep/asserts.vcd && test -f %t/keep/asserts-lt4.vcd && test -f %t/keep/asserts-ne7.vcd
// RUN: not orvane-check %s --module asserts --depth 8 --check-certificate %t/keep.cert | FileCheck %s --check-prefix=CERT

// KEEP:      FAIL asserts (module, depth 8)
// KEEP-NEXT:   violated: lt2 at step 2, a shortest counterexample
// KEEP:        step 2:
// KEEP-NEXT:   violated: lt4 at step 4, a shortest counterexample
// KEEP:        step 4:  inputs en={{[01]}}  registers count=0x4
// KEEP-NEXT:   assertion le9 proved (
// KEEP-NEXT:   violated: ne7 at step 7, a shortest counterexample
// KEEP:        step 7:  inputs en={{[01]}}  registers count=0x7
// KEEP-NEXT: 0 passed, 1 failed

// KEEP-JSON:      "assertions": [
// KEEP-JSON:        "label": "lt4",
// KEEP-JSON-NEXT:   "shortest": true,
// KEEP-JSON-NEXT:   "status": "fail",
// KEEP-JSON-NEXT:   "step": 4
// KEEP-JSON:        "label": "le9",
// KEEP-JSON-NEXT:   "status": "pass"
// KEEP-JSON:        "label": "lt2",
// KEEP-JSON-NEXT:   "shortest": true,
// KEEP-JSON-NEXT:   "status": "fail",
// KEEP-JSON-NEXT:   "step": 2
// KEEP-JSON:        "label": "ne7",
// KEEP-JSON-NEXT:   "shortest": true,
// KEEP-JSON-NEXT:   "status": "fail",
// KEEP-JSON-NEXT:   "step": 7
// KEEP-JSON:      "status": "fail",
// KEEP-JSON-NEXT: "step": 2,
// KEEP-JSON-NEXT: "violated": "lt2"

// FIRST:      violated: lt2 at step 2
// FIRST-NOT:  violated:
// FIRST-NOT:  assertion le9

// The proof of the assertion that holds is certified alone.
// CERT: CERTIFIED asserts (assertion 1)

hw.module @covers {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i8
  %nine = hw.constant 9 : i8
  %inc = arith.addi %count, %one : i8
  %below = arith.cmpi ult, %count, %nine : i8
  %step = arith.andi %en, %below : i1
  %next = arith.select %step, %inc, %count : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %c2 = hw.constant 2 : i8
  %c5 = hw.constant 5 : i8
  %c200 = hw.constant 200 : i8
  %is2 = arith.cmpi eq, %count, %c2 : i8
  %is5 = arith.cmpi eq, %count, %c5 : i8
  %is9 = arith.cmpi eq, %count, %nine : i8
  %is200 = arith.cmpi eq, %count, %c200 : i8
  verif.cover %is5 label "five" : i1
  verif.cover %is2 label "two" : i1
  verif.cover %is200 label "never" : i1
  verif.cover %is9 label "late" : i1
}

hw.module @toggle {
^bb0(%clk: !seq.clock):
  %true = hw.constant 1 : i1
  %flip = arith.xori %bit, %true : i1
  %bit = seq.compreg %flip, %clk initial 0 : i1
  %low = arith.xori %bit, %true : i1
  verif.cover %bit label "high" : i1
  verif.cover %low label "low" : i1
}

hw.module @asserts {
^bb0(%clk: !seq.clock, %en: i1):
  %one = hw.constant 1 : i8
  %nine = hw.constant 9 : i8
  %inc = arith.addi %count, %one : i8
  %below = arith.cmpi ult, %count, %nine : i8
  %step = arith.andi %en, %below : i1
  %next = arith.select %step, %inc, %count : i8
  %count = seq.compreg %next, %clk initial 0 : i8
  %c2 = hw.constant 2 : i8
  %c4 = hw.constant 4 : i8
  %c7 = hw.constant 7 : i8
  %lt4 = arith.cmpi ult, %count, %c4 : i8
  %lt2 = arith.cmpi ult, %count, %c2 : i8
  %le9 = arith.cmpi ule, %count, %nine : i8
  %ne7 = arith.cmpi ne, %count, %c7 : i8
  verif.assert %lt4 label "lt4" : i1
  verif.assert %le9 label "le9" : i1
  verif.assert %lt2 label "lt2" : i1
  verif.assert %ne7 label "ne7" : i1
}
