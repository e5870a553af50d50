// Our operations beside upstream cf's in one rewrite-rule file: the record
// names must not collide (`AssertOp` is cf.assert, ours is `Verif_AssertOp`).
include "mlir/Dialect/ControlFlow/IR/ControlFlowOps.td"
include "mlir/IR/PatternBase.td"
include "verif/VerifOps.td"

def Absent : Constraint<CPred<"!$0">, "absent">;
def PresentAttr : Constraint<CPred<"static_cast<bool>($0)">, "present">;

// A labelled assertion without an enable is cf's runtime assertion.
def VerifAssertToCf : Pat<(Verif_AssertOp I1:$property, $enable, $label),
    (AssertOp $property, $label),
    [(Absent $enable), (PresentAttr $label)]>;
