// RUN: orvane-opt %s --cse | FileCheck %s --check-prefix=CSE
// RUN: orvane-opt %s --canonicalize | FileCheck %s --check-prefix=CANON

// Two identical symbolic values are two values; an unused one is dead
// (CSE erases trivially dead operations too).
// CSE-LABEL: verif.formal @t
// CSE-NEXT: %x = verif.symbolic_value : i1
// CSE-NEXT: %x_0 = verif.symbolic_value name "x" : i1
// CSE-NEXT: %0 = verif.symbolic_value : i1
// CSE-NEXT: %1 = verif.symbolic_value : i1
// CSE-NEXT: verif.assert %x : i1
// CSE-NEXT: verif.assert %x_0 : i1
// CSE-NEXT: verif.assert %0 : i1
// CSE-NEXT: verif.assert %1 : i1
// CSE-NEXT: }
// CANON-LABEL: verif.formal @t
// CANON-COUNT-4: verif.symbolic_value
// CANON-NOT: verif.symbolic_value
verif.formal @t {} {
  %x = verif.symbolic_value : i1
  %x_0 = verif.symbolic_value name "x" : i1
  %0 = verif.symbolic_value : i1
  %1 = verif.symbolic_value : i1
  verif.assert %x : i1
  verif.assert %x_0 : i1
  verif.assert %0 : i1
  verif.assert %1 : i1
  %unused = verif.symbolic_value : i1
}
