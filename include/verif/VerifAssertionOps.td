#ifndef ORVANE_VERIF_ASSERTION_OPS_TD
#define ORVANE_VERIF_ASSERTION_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"

// Immediate assertions: a property, an optional enable and an optional label.
class AssertLikeOp<string mnemonic, list<Trait> traits = []> :
    Verif_Op<mnemonic, traits> {
  let arguments = (ins Verif_PropertyType:$property, Optional<I1>:$enable,
                       OptionalAttr<StrAttr>:$label);
  let assemblyFormat = [{
    $property (`if` $enable^)? (`label` $label^)? attr-dict `:` type($property)
  }];
}

def AssertOp : AssertLikeOp<"assert"> {
  let summary = "assert that a property holds";
  let description = [{
    States that the property holds whenever the statement is enabled. The
    property is an `i1` or an `ltl` sequence or property; the enable, when
    given after `if`, is an `i1`.

    ```mlir
    verif.assert %p if %en label "a1" : i1
    ```
  }];
  let hasCanonicalizer = 0;
}

def AssumeOp : AssertLikeOp<"assume"> {
  let summary = "assume that a property holds";
  let description = [{
    States that the property may be taken to hold whenever the statement is
    enabled.

    ```mlir
    verif.assume %p if %en : i1
    ```
  }];
}

def CoverOp : AssertLikeOp<"cover"> {
  let summary = "ask for a property to be shown reachable";
  let description = [{
    Marks a cover point: the property should be shown to hold in some run
    while the statement is enabled.

    ```mlir
    verif.cover %p label "c1" : i1
    ```
  }];
}

#endif // ORVANE_VERIF_ASSERTION_OPS_TD
