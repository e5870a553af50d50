#ifndef ORVANE_VERIF_CONTRACT_OPS_TD
#define ORVANE_VERIF_CONTRACT_OPS_TD

include "verif/VerifAssertionOps.td"
include "verif/VerifInterfaces.td"
include "mlir/IR/RegionKindInterface.td"

def Verif_ContractOp : Verif_Op<"contract", [
    NoRegionArguments, GraphRegionNoTerminator,
    AllTypesMatch<["inputs", "outputs"]>]> {
  let summary = "a contract over values";
  let description = [{
    Groups the `verif.require` and `verif.ensure` statements of a contract,
    with whatever computes their operands. The outputs have the types of the
    inputs; nothing else relates them. The body is a single-block graph
    region without arguments or terminator and may use values from outside.
    A contract is never erased, even when its outputs are unused.

    ```mlir
    func.func @example(%x: i8, %p: i1, %en: i1) {
      %y = verif.contract %x : i8 {
        verif.require %p : i1
        verif.ensure %q if %en label "post" : i1
        %q = hw.constant true
      }
      verif.contract {}
      return
    }
    ```
  }];
  let arguments = (ins Variadic<Verif_AnyNonToken>:$inputs);
  let results = (outs Variadic<Verif_AnyNonToken>:$outputs);
  let regions = (region SizedRegion<1>:$body);
  let assemblyFormat = [{
    ($inputs^ `:` type($inputs))? attr-dict-with-keyword $body
  }];
}

// The statements of a contract: assertion-like, but only in a contract body.
class Verif_RequireLikeOp<string mnemonic> :
    Verif_AssertLikeOp<mnemonic, [HasParent<"ContractOp">, RequireLike]>;

def Verif_RequireOp : Verif_RequireLikeOp<"require"> {
  let summary = "a property that a contract requires";
  let description = [{
    States a property that the enclosing contract requires, with an optional
    enable after `if` and an optional label. It stands directly in the body
    of a `verif.contract`.

    ```mlir
    func.func @example(%p: i1, %en: i1) {
      verif.contract {
        verif.require %p if %en label "pre" : i1
      }
      return
    }
    ```
  }];
}

def Verif_EnsureOp : Verif_RequireLikeOp<"ensure"> {
  let summary = "a property that a contract ensures";
  let description = [{
    States a property that the enclosing contract ensures, with an optional
    enable after `if` and an optional label. It stands directly in the body
    of a `verif.contract`.

    ```mlir
    func.func @example(%s: !ltl.sequence, %en: i1) {
      verif.contract {
        verif.ensure %s if %en : !ltl.sequence
      }
      return
    }
    ```
  }];
}

#endif // ORVANE_VERIF_CONTRACT_OPS_TD
