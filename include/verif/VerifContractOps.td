#ifndef ORVANE_VERIF_CONTRACT_OPS_TD
#define ORVANE_VERIF_CONTRACT_OPS_TD

include "verif/VerifAssertionOps.td"
include "verif/VerifInterfaces.td"
include "mlir/IR/RegionKindInterface.td"

def ContractOp : Verif_Op<"contract", [
    NoRegionArguments, NoTerminator, SingleBlock, RegionKindInterface,
    HasOnlyGraphRegion, AllTypesMatch<["inputs", "outputs"]>]> {
  let summary = "a contract over values";
  let description = [{
    Holds the `verif.require` and `verif.ensure` statements of a contract.
    The outputs have the types of the inputs. The body is a graph region and
    may use values from outside.

    ```mlir
    %y = verif.contract %x : i1 {
      verif.require %x : i1
      verif.ensure %y : i1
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

class RequireLikeOp<string mnemonic> :
    AssertLikeOp<mnemonic, [HasParent<"ContractOp">,
                            DeclareOpInterfaceMethods<RequireLike>]>;

def RequireOp : RequireLikeOp<"require"> {
  let summary = "a property that a contract requires";
  let description = [{
    Stands directly in a `verif.contract` body.

    ```mlir
    verif.require %p if %en : i1
    ```
  }];
}

def EnsureOp : RequireLikeOp<"ensure"> {
  let summary = "a property that a contract ensures";
  let description = [{
    Stands directly in a `verif.contract` body.

    ```mlir
    verif.ensure %q label "e1" : i1
    ```
  }];
}

#endif // ORVANE_VERIF_CONTRACT_OPS_TD
