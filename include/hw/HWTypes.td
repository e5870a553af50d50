#ifndef ORVANE_HW_TYPES_TD
#define ORVANE_HW_TYPES_TD

include "hw/HWDialect.td"
include "mlir/IR/AttrTypeBase.td"

class HW_Type<string name, string typeMnemonic> : TypeDef<HW_Dialect, name> {
  let mnemonic = typeMnemonic;
}

def HW_StringType : HW_Type<"String", "string"> {
  let summary = "a string value";
}

def HW_TypeAliasType : HW_Type<"TypeAlias", "typealias"> {
  let summary = "a named alias of another type";
  let parameters = (ins "::mlir::StringAttr":$name, "::mlir::Type":$innerType);
  let assemblyFormat = "`<` $name `,` $innerType `>`";
}

#endif // ORVANE_HW_TYPES_TD
