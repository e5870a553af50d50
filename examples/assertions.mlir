// Immediate assertions, assumptions and cover points on a boolean and on a
// temporal sequence, with constant enables that canonicalization removes.
func.func @checks(%ready: i1, %valid: i1, %handshake: !ltl.sequence) {
  %true = hw.constant true
  %false = hw.constant false
  verif.assert %ready if %valid label "ready_when_valid" : i1
  verif.assume %valid if %true : i1
  verif.assert %ready if %false label "never_checked" : i1
  verif.cover %handshake label "handshake_seen" : !ltl.sequence
  return
}
