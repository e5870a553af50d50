#ifndef ORVANE_HW_TYPES_TD
#define ORVANE_HW_TYPES_TD

include "hw/HWDialect.td"
include "mlir/IR/AttrTypeBase.td"

class HW_Type<string name, string typeMnemonic> : TypeDef<HW_Dialect, name> {
  let mnemonic = typeMnemonic;
}

def HW_StringType : HW_Type<"String", "string"> {
  let summary = "a string value";
  let description = [{
    A string, such as a message made by `verif.format_verilog_string`.

    ```mlir
    func.func @f(%s: !hw.string) -> !hw.string {
      return %s : !hw.string
    }
    ```
  }];
}

def HW_TypeAliasType : HW_Type<"TypeAlias", "typealias"> {
  let summary = "a named alias of another type";
  let description = [{
    The inner type under another name; an alias may name an alias.

    ```mlir
    func.func @f(%s: !hw.typealias<"msg", !hw.string>) {
      return
    }
    ```
  }];
  let parameters = (ins "::mlir::StringAttr":$name, "::mlir::Type":$innerType);
  let assemblyFormat = "`<` $name `,` $innerType `>`";
}

#endif // ORVANE_HW_TYPES_TD
