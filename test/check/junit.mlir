// RUN: %status 1 orvane-check %s --junit %t.xml
// RUN: FileCheck %s --input-file %t.xml

// A JUnit report of a file: one suite, a case per problem, a failure with
// the violated label (escaped) and its step.

// CHECK:      <?xml version="1.0" encoding="UTF-8"?>
// CHECK-NEXT: <testsuites tests="2" failures="1" errors="0" time="{{[0-9.]+}}">
// CHECK-NEXT:   <testsuite name="junit.mlir" tests="2" failures="1" errors="0" time="{{[0-9.]+}}">
// CHECK-NEXT:     <testcase name="{{.*}}junit.mlir:[[@LINE+6]]:{{[0-9]+}}" classname="junit.mlir" time="{{[0-9.]+}}">
// CHECK-NEXT:       <failure message="violated: a&lt;&amp;&gt;&quot;b at step 0" type="fail"/>
// CHECK-NEXT:     </testcase>
// CHECK-NEXT:     <testcase name="{{.*}}junit.mlir:[[@LINE+13]]:{{[0-9]+}}" classname="junit.mlir" time="{{[0-9.]+}}"/>
// CHECK-NEXT:   </testsuite>
// CHECK-NEXT: </testsuites>
%fails = verif.bmc bound 2 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock, %in: i1):
  verif.assert %in label "a<&>\"b" : i1
}
%holds = verif.bmc bound 2 num_regs 0 initial_values [] init {
  %c = seq.const_clock low
  verif.yield %c : !seq.clock
} loop {
^bb0(%c: !seq.clock):
  verif.yield %c : !seq.clock
} circuit {
^bb0(%clk: !seq.clock):
  %t = hw.constant true
  verif.assert %t label "true" : i1
}
