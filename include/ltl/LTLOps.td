#ifndef ORVANE_LTL_OPS_TD
#define ORVANE_LTL_OPS_TD

include "mlir/IR/AttrTypeBase.td"
include "mlir/IR/EnumAttr.td"
include "mlir/IR/OpBase.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def LTL_Dialect : Dialect {
  let name = "ltl";
  let cppNamespace = "::orvane::ltl";
  let summary = "Linear temporal logic: sequences, properties and clocks";
  let useDefaultTypePrinterParser = 1;
}

def LTL_SequenceType : TypeDef<LTL_Dialect, "Sequence"> {
  let mnemonic = "sequence";
  let summary = "a temporal sequence";
}

def LTL_PropertyType : TypeDef<LTL_Dialect, "Property"> {
  let mnemonic = "property";
  let summary = "a temporal property";
}

def LTL_ClockEdge : I32EnumAttr<"ClockEdge", "clock edge", [
    I32EnumAttrCase<"Pos", 0, "posedge">,
    I32EnumAttrCase<"Neg", 1, "negedge">,
    I32EnumAttrCase<"Both", 2, "edge">]> {
  let cppNamespace = "::orvane::ltl";
}

def LTL_Clockable : AnyTypeOf<[I1, LTL_SequenceType, LTL_PropertyType],
    "1-bit signless integer or LTL sequence type or LTL property type">;

class LTL_Op<string mnemonic, list<Trait> traits = []> :
    Op<LTL_Dialect, mnemonic, traits>;

def LTL_ClockOp : LTL_Op<"clock",
    [Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "attaches a clock to a sequence or property";
  let arguments = (ins LTL_Clockable:$input, LTL_ClockEdge:$edge, I1:$clock);
  let results = (outs AnyTypeOf<[LTL_SequenceType, LTL_PropertyType]>:$result);
  let assemblyFormat = "$input `,` $edge $clock attr-dict `:` type($input)";
}

def LTL_BooleanConstantOp : LTL_Op<"boolean_constant", [ConstantLike, Pure]> {
  let summary = "a constant property";
  let arguments = (ins BoolAttr:$value);
  let results = (outs LTL_PropertyType:$result);
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
}

#endif // ORVANE_LTL_OPS_TD
