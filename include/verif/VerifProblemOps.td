#ifndef ORVANE_VERIF_PROBLEM_OPS_TD
#define ORVANE_VERIF_PROBLEM_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "support/Constraints.td"
include "mlir/Interfaces/InferTypeOpInterface.td"

def Verif_YieldOp : Verif_Op<"yield", [
    ParentOneOf<["BoundedModelCheckingOp", "LogicEquivalenceCheckingOp",
                 "RefinementCheckingOp", "SimulationOp"]>,
    Terminator]> {
  let summary = "hand values back from a region to its parent";
  let description = [{
    Ends the single block of every region of `verif.bmc`, `verif.lec`,
    `verif.refines` and `verif.simulation`. How many operands there are and
    of which types is up to the parent. A yield without operands and
    attributes is left out of the printed text, and the parser puts it back
    where a region ends without a terminator.

    ```mlir
    verif.simulation @sim {} {
    ^bb0(%clock: !seq.clock, %init: i1):
      verif.yield %init, %init : i1, i1
    }
    ```
  }];
  let arguments = (ins Variadic<Verif_AnyNonToken>:$inputs);
  // The operand-less form, as the parsers insert it.
  let opBuilders = [
    OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>
  ];
  let assemblyFormat = "($inputs^ `:` type($inputs))? attr-dict";
}

def Verif_BoundedModelCheckingOp : Verif_Op<"bmc", [
    IsolatedFromAbove, SingleBlockImplicitTerminator<"YieldOp">,
    DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "a bounded model checking problem";
  let description = [{
    Checks the `circuit` for `bound` steps. `init` yields the initial state,
    `loop` takes the state as its arguments and yields the next one. The
    state starts with one `!seq.clock` value per clock argument of
    `circuit`, in order; other state values follow. The design has
    `num_regs` registers, which start from `initial_values` (one integer or
    `unit` entry each). The `i1` result is the outcome of the check.

    ```mlir
    %r = verif.bmc bound 10 num_regs 0 initial_values [] init {
      %zero = hw.constant 0 : i8
      verif.yield %zero : i8
    } loop {
    ^bb0(%count: i8):
      verif.yield %count : i8
    } circuit {
    ^bb0(%in: i8):
      verif.yield %in : i8
    }
    ```
  }];
  let arguments = (ins I32Attr:$bound, I32Attr:$num_regs,
                       Verif_UntypedArrayAttr:$initial_values);
  let results = (outs I1:$result);
  let inferredGenericBuilder = 1;
  let regions = (region SizedRegion<1>:$init, SizedRegion<1>:$loop,
                        SizedRegion<1>:$circuit);
  let assemblyFormat = [{
    `bound` $bound `num_regs` $num_regs
    `initial_values` $initial_values
    attr-dict-with-keyword `init` $init `loop` $loop `circuit` $circuit
  }];
  let hasRegionVerifier = 1;
}

// Two circuits side by side, with the same inputs and outputs.
class Verif_CircuitRelationOp<string mnemonic> : Verif_Op<mnemonic, [
    IsolatedFromAbove, SingleBlockImplicitTerminator<"YieldOp">]> {
  let results = (outs Optional<I1>:$result);
  let regions = (region SizedRegion<1>:$firstCircuit,
                        SizedRegion<1>:$secondCircuit);
  let opBuilders = [
    OpBuilder<(ins "bool":$hasResult), [{
      build($_builder, $_state,
            hasResult ? $_builder.getI1Type() : ::mlir::Type());
    }]>
  ];
  let assemblyFormat = [{
    attr-dict (`:` type($result)^)? `first` $firstCircuit `second`
    $secondCircuit
  }];
  let hasRegionVerifier = 1;
}

def Verif_LogicEquivalenceCheckingOp : Verif_CircuitRelationOp<"lec"> {
  let summary = "check two circuits for logical equivalence";
  let description = [{
    Both regions take the same inputs, as their block arguments, and yield
    outputs of the same types; the optional `i1` result tells whether the
    two circuits are equivalent.

    ```mlir
    %eq = verif.lec : i1 first {
    ^bb0(%a: i8):
      verif.yield %a : i8
    } second {
    ^bb0(%b: i8):
      verif.yield %b : i8
    }
    ```
  }];
}

def Verif_RefinementCheckingOp : Verif_CircuitRelationOp<"refines"> {
  let summary = "check that the second circuit refines the first";
  let description = [{
    The same shape as `verif.lec`; the direction of the check is the order
    of the regions.

    ```mlir
    verif.refines first {
    ^bb0(%a: i1):
      verif.yield %a : i1
    } second {
    ^bb0(%b: i1):
      verif.yield %b : i1
    }
    ```
  }];
}

def Verif_SimulationOp : Verif_Op<"simulation", [
    Symbol, IsolatedFromAbove, SingleBlockImplicitTerminator<"YieldOp">,
    DeclareOpInterfaceMethods<OpAsmOpInterface, ["getAsmBlockArgumentNames"]>,
    RegionKindInterface, HasOnlyGraphRegion]> {
  let summary = "a named simulation harness";
  let description = [{
    A harness driven by a clock and an `init` flag, the two arguments of its
    block. The block is a graph region and ends in a yield of two `i1`
    values. `parameters` is free-form.

    ```mlir
    verif.simulation @sim {seed = 1 : i64} {
    ^bb0(%clock: !seq.clock, %init: i1):
      verif.yield %init, %init : i1, i1
    }
    ```
  }];
  let arguments = (ins Orvane_SymbolNameAttr:$sym_name, DictionaryAttr:$parameters);
  let regions = (region SizedRegion<1>:$region);
  let assemblyFormat = "$sym_name $parameters attr-dict-with-keyword $region";
  let hasRegionVerifier = 1;
}

#endif // ORVANE_VERIF_PROBLEM_OPS_TD
