#ifndef ORVANE_VERIF_FORMAL_OPS_TD
#define ORVANE_VERIF_FORMAL_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "support/Constraints.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def Verif_FormalOp : Verif_Op<"formal", [
    NoRegionArguments, GraphRegionNoTerminator, IsolatedFromAbove, Symbol]> {
  let summary = "a named formal test";
  let description = [{
    Declares a formal test named by its symbol. The inputs of the test are
    `verif.symbolic_value`s in its body; what it checks are the assertions
    there. The body is a single-block graph region without arguments or
    terminator, isolated from above. `parameters` is a free-form dictionary
    for the tools that run the test; nothing here reads it.

    ```mlir
    verif.formal @example {depth = 8 : i64} {
      %x = verif.symbolic_value : i1
      %en = verif.symbolic_value : i1
      verif.assert %x if %en : i1
    }
    ```
  }];
  let arguments = (ins Orvane_SymbolNameAttr:$sym_name, DictionaryAttr:$parameters);
  let regions = (region SizedRegion<1>:$body);
  let assemblyFormat = "$sym_name $parameters attr-dict-with-keyword $body";
}

def Verif_SymbolicValueOp : Verif_Op<"symbolic_value", [
    ParentOneOf<["FormalOp", "::orvane::hw::HWModuleOp"]>,
    DeclareOpInterfaceMethods<OpAsmOpInterface, ["getAsmResultNames"]>]> {
  let summary = "a value that may be anything";
  let description = [{
    An unconstrained value of the given type, standing directly in the body
    of a `verif.formal` or an `hw.module`. Each occurrence is a value of its
    own: its result counts as freshly allocated, so no two symbolic values
    are ever merged, while an unused one may still be erased.

    The optional `name` names the result: `%x = verif.symbolic_value : i32`
    has the name "x". A name that the result cannot carry as written (empty,
    taken, not an identifier) is spelled out after the `name` keyword; a
    name with a type is written with it, in parentheses:
    `name ("x" : i8)`.

    ```mlir
    verif.formal @example {} {
      %x = verif.symbolic_value : i32
      %0 = verif.symbolic_value : i1
      %x_0 = verif.symbolic_value name "x" : !seq.clock
    }
    ```
  }];
  let arguments = (ins OptionalAttr<StrAttr>:$name);
  let results = (outs Res<Verif_AnyNonToken, "",
                          [MemAlloc<DefaultResource>]>:$result);
  // The directive writes its own leading blank, and only when it has text.
  let assemblyFormat = [{
    `` custom<ImplicitSSAName>($name) attr-dict `:` type($result)
  }];
}

#endif // ORVANE_VERIF_FORMAL_OPS_TD
