#ifndef ORVANE_VERIF_FORMAL_OPS_TD
#define ORVANE_VERIF_FORMAL_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def FormalOp : Verif_Op<"formal", [
    Symbol, IsolatedFromAbove, NoRegionArguments, NoTerminator, SingleBlock,
    RegionKindInterface, HasOnlyGraphRegion]> {
  let summary = "a named formal test";
  let description = [{
    A formal test whose inputs are `verif.symbolic_value`s. The body is a
    graph region without arguments or terminator; `parameters` is free-form.

    ```mlir
    verif.formal @t {depth = 8 : i64} {
      %x = verif.symbolic_value : i1
      verif.assert %x : i1
    }
    ```
  }];
  let arguments = (ins SymbolNameAttr:$sym_name, DictionaryAttr:$parameters);
  let regions = (region SizedRegion<1>:$body);
  let assemblyFormat = "$sym_name $parameters attr-dict-with-keyword $body";
}

def SymbolicValueOp : Verif_Op<"symbolic_value", [
    HasParent<"FormalOp, ::orvane::hw::HWModuleOp">,
    DeclareOpInterfaceMethods<OpAsmOpInterface, ["getAsmResultNames"]>]> {
  let summary = "a value that may be anything";
  let description = [{
    An unconstrained value of the given type, standing directly in a
    `verif.formal` or `hw.module` body. Each is distinct from every other.
    The result is named after the optional `name`.

    ```mlir
    %x = verif.symbolic_value : i32
    ```
  }];
  let arguments = (ins OptionalAttr<StrAttr>:$name);
  let results = (outs Res<Verif_AnyNonToken, "",
                          [MemAlloc<DefaultResource>]>:$result);
  let assemblyFormat = "custom<ImplicitSSAName>($name) attr-dict `:` type($result)";
}

#endif // ORVANE_VERIF_FORMAL_OPS_TD
