#ifndef ORVANE_LTL_TYPES_TD
#define ORVANE_LTL_TYPES_TD

include "ltl/LTLDialect.td"
include "mlir/IR/AttrTypeBase.td"

def LTL_SequenceType : TypeDef<LTL_Dialect, "Sequence"> {
  let mnemonic = "sequence";
  let summary = "a temporal sequence";
  let description = [{
    A pattern of values over time.

    ```mlir
    func.func @f(%s: !ltl.sequence) {
      verif.assert %s : !ltl.sequence
      return
    }
    ```
  }];
}

def LTL_PropertyType : TypeDef<LTL_Dialect, "Property"> {
  let mnemonic = "property";
  let summary = "a temporal property";
  let description = [{
    A statement about a run that holds or fails.

    ```mlir
    func.func @f(%p: !ltl.property) {
      verif.assert %p : !ltl.property
      return
    }
    ```
  }];
}

def LTL_Clockable : AnyTypeOf<[I1, LTL_SequenceType, LTL_PropertyType],
    "1-bit signless integer or LTL sequence type or LTL property type">;

// What a sequence is built from: a boolean, true for one cycle, or a sequence.
def LTL_Sequenceable : AnyTypeOf<[I1, LTL_SequenceType],
    "1-bit signless integer or LTL sequence type">;

#endif // ORVANE_LTL_TYPES_TD
