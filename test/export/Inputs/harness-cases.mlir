// Arithmetic shifts wider than 32 bits by a variable amount; a name that is
// a reserved word; output that does not end in a newline.
verif.simulation @forever {} {
^bb0(%clock: !seq.clock, %init: i1):
  %a33 = hw.constant 34 : i33
  %b33 = hw.constant 1 : i33
  %r33 = arith.shrsi %a33, %b33 : i33
  %k33 = hw.constant 17 : i33
  %ok33 = arith.cmpi eq, %r33, %k33 : i33
  %a40 = hw.constant -7 : i40
  %b40 = hw.constant 0 : i40
  %r40 = arith.shrsi %a40, %b40 : i40
  %ok40 = arith.cmpi eq, %r40, %a40 : i40
  %a65 = hw.constant -1152921504606846976 : i65
  %b65 = hw.constant 7 : i65
  %r65 = arith.shrsi %a65, %b65 : i65
  %k65 = hw.constant -9007199254740992 : i65
  %ok65 = arith.cmpi eq, %r65, %k65 : i65
  %ok1 = arith.andi %ok33, %ok40 : i1
  %ok = arith.andi %ok1, %ok65 : i1
  %s = verif.format_verilog_string "r33=%0d no newline"(%r33) : i33
  verif.print %s
  %t = hw.constant true
  verif.yield %t, %ok : i1, i1
}

// The register takes 6 on the edge at which the run ends: no statement
// sees it.
verif.simulation @after_done {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8
  %count = seq.compreg %next, %clock initial 0 : i8 loc("count")
  %five = hw.constant 5 : i8
  %done = arith.cmpi eq, %count, %five : i8 loc("done")
  %six = hw.constant 6 : i8
  %ok = arith.cmpi ne, %count, %six : i8 loc("ok")
  verif.assert %ok label "never_six" : i1
  %s = verif.format_verilog_string "count=%0d\n"(%count) : i8
  verif.print %s
  %t = hw.constant true
  verif.yield %done, %t : i1, i1
}

// A name that Verilator would shorten.
verif.simulation @hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh {} {
^bb0(%clock: !seq.clock, %init: i1):
  %t = hw.constant true
  verif.yield %t, %t : i1, i1
}

// A name that would start a directive if it reached the text raw: the
// harness after it must still check.
verif.simulation @"a\0A`define SYNTHESIS\0A" {} {
^bb0(%clock: !seq.clock, %init: i1):
  %true = hw.constant true
  verif.yield %true, %true : i1, i1
}
verif.simulation @must_fail {} {
^bb0(%clock: !seq.clock, %init: i1):
  %one = hw.constant 1 : i8
  %zero = hw.constant 0 : i8
  %inc = arith.addi %count, %one : i8
  %next = arith.select %init, %zero, %inc : i8
  %count = seq.compreg %next, %clock : i8
  %twelve = hw.constant 12 : i8
  %done = arith.cmpi eq, %count, %twelve : i8
  %ten = hw.constant 10 : i8
  %ok = arith.cmpi ult, %count, %ten : i8
  verif.yield %done, %ok : i1, i1
}
