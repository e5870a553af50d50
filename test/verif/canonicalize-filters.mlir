// Every pattern disabled by its name: nothing changes. The option takes
// each name in braces, which keeps the commas of the two-argument names.
// RUN: orvane-opt %s --canonicalize='disable-patterns="\
// RUN: {(anonymous namespace)::EraseIfEnableFalse<orvane::verif::AssertOp>},\
// RUN: {(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::AssertOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::AssertOp>},\
// RUN: {(anonymous namespace)::LowerToClocked<orvane::verif::ClockedAssertOp, orvane::verif::AssertOp>},\
// RUN: {(anonymous namespace)::EraseIfEnableFalse<orvane::verif::AssumeOp>},\
// RUN: {(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::AssumeOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::AssumeOp>},\
// RUN: {(anonymous namespace)::LowerToClocked<orvane::verif::ClockedAssumeOp, orvane::verif::AssumeOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::CoverOp>},\
// RUN: {(anonymous namespace)::LowerToClocked<orvane::verif::ClockedCoverOp, orvane::verif::CoverOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::ClockedAssertOp>},\
// RUN: {(anonymous namespace)::EraseIfEnableFalse<orvane::verif::ClockedAssertOp>},\
// RUN: {(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::ClockedAssertOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::ClockedAssumeOp>},\
// RUN: {(anonymous namespace)::EraseIfEnableFalse<orvane::verif::ClockedAssumeOp>},\
// RUN: {(anonymous namespace)::EraseIfPropertyTrue<orvane::verif::ClockedAssumeOp>},\
// RUN: {(anonymous namespace)::RemoveEnableTrue<orvane::verif::ClockedCoverOp>}"' | FileCheck %s

// CHECK-LABEL: func.func @untouched
func.func @untouched(%p: i1, %clk: i1, %s: !ltl.sequence) {
  // CHECK-NEXT: hw.constant true
  // CHECK-NEXT: hw.constant false
  // CHECK-NEXT: ltl.clock
  %t = hw.constant true
  %f = hw.constant false
  %c = ltl.clock %s, posedge %clk : !ltl.sequence
  // CHECK-NEXT: verif.assert %{{.+}} if %{{.+}} : i1
  // CHECK-NEXT: verif.assert %{{.+}} : i1
  // CHECK-NEXT: verif.assert %{{.+}} if %{{.+}} : i1
  // CHECK-NEXT: verif.assert %{{.+}} : !ltl.sequence
  verif.assert %p if %f : i1
  verif.assert %t : i1
  verif.assert %p if %t : i1
  verif.assert %c : !ltl.sequence
  // CHECK-NEXT: verif.assume %{{.+}} if %{{.+}} : i1
  // CHECK-NEXT: verif.assume %{{.+}} : i1
  // CHECK-NEXT: verif.assume %{{.+}} if %{{.+}} : i1
  // CHECK-NEXT: verif.assume %{{.+}} : !ltl.sequence
  verif.assume %p if %f : i1
  verif.assume %t : i1
  verif.assume %p if %t : i1
  verif.assume %c : !ltl.sequence
  // CHECK-NEXT: verif.cover %{{.+}} if %{{.+}} : i1
  // CHECK-NEXT: verif.cover %{{.+}} : !ltl.sequence
  verif.cover %p if %t : i1
  verif.cover %c : !ltl.sequence
  // CHECK-NEXT: verif.clocked_assert %{{.+}} if %{{.+}}, posedge
  // CHECK-NEXT: verif.clocked_assert %{{.+}} if %{{.+}}, posedge
  // CHECK-NEXT: verif.clocked_assert %{{.+}}, posedge
  verif.clocked_assert %p if %t, posedge %clk : i1
  verif.clocked_assert %p if %f, posedge %clk : i1
  verif.clocked_assert %t, posedge %clk : i1
  // CHECK-NEXT: verif.clocked_assume %{{.+}} if %{{.+}}, posedge
  // CHECK-NEXT: verif.clocked_assume %{{.+}} if %{{.+}}, posedge
  // CHECK-NEXT: verif.clocked_assume %{{.+}}, posedge
  verif.clocked_assume %p if %t, posedge %clk : i1
  verif.clocked_assume %p if %f, posedge %clk : i1
  verif.clocked_assume %t, posedge %clk : i1
  // CHECK-NEXT: verif.clocked_cover %{{.+}} if %{{.+}}, posedge
  verif.clocked_cover %p if %t, posedge %clk : i1
  // CHECK-NEXT: return
  return
}
