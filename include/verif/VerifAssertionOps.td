#ifndef ORVANE_VERIF_ASSERTION_OPS_TD
#define ORVANE_VERIF_ASSERTION_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"

// Immediate assertions: a property, an optional enable and an optional label.
class Verif_AssertLikeOp<string mnemonic, list<Trait> traits = []> :
    Verif_Op<mnemonic, traits> {
  let arguments = (ins Verif_PropertyType:$property, Optional<I1>:$enable,
                       OptionalAttr<StrAttr>:$label);
  let assemblyFormat = [{
    $property (`if` $enable^)? (`label` $label^)? attr-dict `:` type($property)
  }];
}

def Verif_AssertOp : Verif_AssertLikeOp<"assert"> {
  let summary = "assert that a property holds";
  let description = [{
    States that the property holds whenever the statement is enabled. The
    property is an `i1` or an `ltl` sequence or property; the enable, when
    given after `if`, is an `i1`.

    Canonicalization erases the statement when its enable is a constant
    false or its property a constant true, drops an enable that is a
    constant true, and turns a statement on the result of `ltl.clock` into
    `verif.clocked_assert`.

    ```mlir
    func.func @example(%p: i1, %en: i1) {
      verif.assert %p if %en label "a1" : i1
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

def Verif_AssumeOp : Verif_AssertLikeOp<"assume"> {
  let summary = "assume that a property holds";
  let description = [{
    States that the property may be taken to hold whenever the statement is
    enabled. It canonicalizes like `verif.assert`, into
    `verif.clocked_assume` on the result of `ltl.clock`.

    ```mlir
    func.func @example(%p: i1, %en: i1) {
      verif.assume %p if %en : i1
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

def Verif_CoverOp : Verif_AssertLikeOp<"cover"> {
  let summary = "ask for a property to be shown reachable";
  let description = [{
    Marks a cover point: the property should be shown to hold in some run
    while the statement is enabled. A cover point is never erased by
    canonicalization; a constant true enable is dropped, and a cover point
    on the result of `ltl.clock` becomes `verif.clocked_cover`.

    ```mlir
    func.func @example(%p: i1) {
      verif.cover %p label "c1" : i1
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

// Clocked assertions: the property is sampled on an edge of an `i1` clock.
// The enable is the optional third operand, after the property and the clock.
class Verif_ClockedAssertLikeOp<string mnemonic, list<Trait> traits = []> :
    Verif_Op<mnemonic, traits> {
  let arguments = (ins Verif_PropertyType:$property, Verif_ClockEdge:$edge,
                       I1:$clock, Optional<I1>:$enable,
                       OptionalAttr<StrAttr>:$label);
  let assemblyFormat = [{
    $property (`if` $enable^)? `,` $edge $clock (`label` $label^)? attr-dict
    `:` type($property)
  }];
}

def Verif_ClockedAssertOp : Verif_ClockedAssertLikeOp<"clocked_assert"> {
  let summary = "assert that a property holds on a clock edge";
  let description = [{
    States that the property holds at every chosen edge of the clock while
    the statement is enabled. The edge is `posedge`, `negedge` or `edge`
    (both); the clock and the enable are `i1` values.

    Canonicalization erases the statement when its enable is a constant
    false or its property a constant true, and drops an enable that is a
    constant true.

    ```mlir
    func.func @example(%p: i1, %en: i1, %clk: i1) {
      verif.clocked_assert %p if %en, posedge %clk label "a1" : i1
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

def Verif_ClockedAssumeOp : Verif_ClockedAssertLikeOp<"clocked_assume"> {
  let summary = "assume that a property holds on a clock edge";
  let description = [{
    States that the property may be taken to hold at every chosen edge of the
    clock while the statement is enabled. It canonicalizes like
    `verif.clocked_assert`.

    ```mlir
    func.func @example(%b: i1, %clk: i1) {
      verif.clocked_assume %b, negedge %clk : i1
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

def Verif_ClockedCoverOp : Verif_ClockedAssertLikeOp<"clocked_cover"> {
  let summary = "ask for a property to be shown reachable on a clock edge";
  let description = [{
    Marks a cover point sampled at the chosen edges of the clock. It is never
    erased by canonicalization; a constant true enable is dropped.

    ```mlir
    func.func @example(%s: !ltl.sequence, %clk: i1) {
      verif.clocked_cover %s, edge %clk : !ltl.sequence
      return
    }
    ```
  }];
  let hasCanonicalizer = 1;
}

#endif // ORVANE_VERIF_ASSERTION_OPS_TD
