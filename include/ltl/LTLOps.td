#ifndef ORVANE_LTL_OPS_TD
#define ORVANE_LTL_OPS_TD

include "ltl/LTLTypes.td"
include "mlir/IR/EnumAttr.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def LTL_ClockEdge : I32EnumAttr<"ClockEdge", "clock edge", [
    I32EnumAttrCase<"Pos", 0, "posedge">,
    I32EnumAttrCase<"Neg", 1, "negedge">,
    I32EnumAttrCase<"Both", 2, "edge">]> {
  let cppNamespace = "::orvane::ltl";
}

class LTL_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<LTL_Dialect, mnemonic, traits>;

def LTL_ClockOp : LTL_Op<"clock",
    [Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "attaches a clock to a sequence or property";
  let description = [{
    Samples the input on the given edge (`posedge`, `negedge` or `edge`)
    of an `i1` clock. A clocked property is a property; a clocked boolean or
    sequence is a sequence. An assertion on the result canonicalizes into
    the clocked assertion of `verif`.

    ```mlir
    func.func @f(%b: i1, %clk: i1) {
      %c = ltl.clock %b, posedge %clk : i1
      verif.assert %c : !ltl.sequence
      return
    }
    ```
  }];
  let arguments = (ins LTL_Clockable:$input, LTL_ClockEdge:$edge, I1:$clock);
  let results = (outs AnyTypeOf<[LTL_SequenceType, LTL_PropertyType]>:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$input `,` $edge $clock attr-dict `:` type($input)";
}

def LTL_BooleanConstantOp : LTL_Op<"boolean_constant", [ConstantLike, Pure]> {
  let summary = "a constant property";
  let description = [{
    A property that always holds (`true`) or never does (`false`).

    ```mlir
    func.func @f() {
      %t = ltl.boolean_constant true
      verif.assert %t : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins BoolAttr:$value);
  let results = (outs LTL_PropertyType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
}

#endif // ORVANE_LTL_OPS_TD
