#ifndef ORVANE_HW_OPS_TD
#define ORVANE_HW_OPS_TD

include "hw/HWTypes.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "support/Constraints.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class HW_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<HW_Dialect, mnemonic, traits>;

def HW_ConstantOp : HW_Op<"constant", [ConstantLike, Pure,
    DeclareOpInterfaceMethods<InferTypeOpInterface, ["inferReturnTypes"]>]> {
  let summary = "an integer constant";
  let description = [{
    A signless integer constant; its type is the attribute's (`true` and
    `false` are `i1`). A literal with more digits than its type can hold is
    refused as it is read, before it is converted.

    ```mlir
    func.func @f() -> (i8, i1) {
      %c = hw.constant 5 : i8
      %t = hw.constant true
      return %c, %t : i8, i1
    }
    ```
  }];
  let arguments = (ins APIntAttr:$value);
  let results = (outs AnySignlessInteger:$result);
  let inferredGenericBuilder = 1;
  // The literal is looked at before the parser converts it: one that
  // cannot fit its type is refused at once, however many digits it has.
  let assemblyFormat = "custom<FittingInteger>($value) attr-dict";
  let hasFolder = 1;
  let hasVerifier = 1;
}

def HW_HWModuleOp : HW_Op<"module", [
    Symbol, IsolatedFromAbove, GraphRegionNoTerminator]> {
  let summary = "a hardware module whose block arguments are its ports";
  let description = [{
    A named design. Its single block is a graph region without terminator,
    isolated from above; the block arguments are the ports.

    ```mlir
    hw.module @design {
    ^bb0(%clk: !seq.clock, %in: i1):
      verif.assert %in : i1
    }
    ```
  }];
  let arguments = (ins Orvane_SymbolNameAttr:$sym_name);
  let regions = (region SizedRegion<1>:$body);
  let assemblyFormat = "$sym_name attr-dict-with-keyword $body";
}

#endif // ORVANE_HW_OPS_TD
