#ifndef ORVANE_HW_OPS_TD
#define ORVANE_HW_OPS_TD

include "hw/HWTypes.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class HW_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<HW_Dialect, mnemonic, traits>;

def HW_ConstantOp : HW_Op<"constant", [ConstantLike, Pure,
    DeclareOpInterfaceMethods<InferTypeOpInterface, ["inferReturnTypes"]>]> {
  let summary = "an integer constant";
  let arguments = (ins APIntAttr:$value);
  let results = (outs AnySignlessInteger:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
  let hasVerifier = 1;
}

def HW_HWModuleOp : HW_Op<"module", [
    Symbol, IsolatedFromAbove, GraphRegionNoTerminator]> {
  let summary = "a hardware module whose block arguments are its ports";
  let arguments = (ins SymbolNameAttr:$sym_name);
  let regions = (region SizedRegion<1>:$body);
  let assemblyFormat = "$sym_name attr-dict-with-keyword $body";
}

#endif // ORVANE_HW_OPS_TD
