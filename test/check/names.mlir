// Names come from the input: written into an SMT-LIB comment or a line of
// the report, a line break or control character in one is escaped, so that
// a name can neither start a solver command nor forge a line of the report.
// The JSON document keeps them as they are.
// RUN: orvane-check %s --emit-smtlib > %t.smt2
// RUN: FileCheck %s --check-prefix=SMTLIB < %t.smt2
// RUN: not grep -x '(assert false)' %t.smt2
// RUN: not orvane-check %s | FileCheck %s --check-prefix=TEXT --implicit-check-not=forged
// RUN: not orvane-check %s --json | FileCheck %s --check-prefix=JSON
// RUN: not orvane-check %s --solver z3 | FileCheck %s --check-prefix=TEXT --implicit-check-not=forged

// SMTLIB: ; x\0A(assert false)\0A(check-sat)
// SMTLIB: ; y\0D\0A1000 passed, 0 failed\1B[2K\\
// TEXT: PASS x\0A(assert false)\0A(check-sat) (formal)
// TEXT-NEXT: cover c\0APASS forged unreachable
// TEXT-NEXT: FAIL y\0D\0A1000 passed, 0 failed\1B[2K\\ (formal)
// TEXT-NEXT: violated: l\0AFAIL forged
// TEXT-NEXT: symbolic: a\0Ab = 0x1
// TEXT-NEXT: 1 passed, 1 failed
// JSON: "name": "x\n(assert false)\n(check-sat)"
// JSON: "name": "y\r\n1000 passed, 0 failed\u001b[2K\\"

verif.formal @"x\0A(assert false)\0A(check-sat)" {} {
  %a = verif.symbolic_value name "a" : i8
  %ok = arith.cmpi eq, %a, %a : i8
  verif.assert %ok label "l\0Ab" : i1
  %f = hw.constant false
  verif.cover %f label "c\0APASS forged" : i1
}
verif.formal @"y\0D\0A1000 passed, 0 failed\1B[2K\\" {} {
  %0 = verif.symbolic_value name "a\0Ab" : i8
  %z = hw.constant 0 : i8
  %ok = arith.cmpi eq, %0, %z : i8
  verif.assert %ok label "l\0AFAIL forged" : i1
}
