#ifndef ORVANE_VERIF_INTERFACES_TD
#define ORVANE_VERIF_INTERFACES_TD

include "mlir/IR/OpBase.td"

def RequireLike : OpInterface<"RequireLike"> {
  let cppNamespace = "::orvane::verif";
  let description = [{
    A statement of a contract: a property with an optional enable and label.
  }];
  let methods = [
    InterfaceMethod<"The label text, if any.",
      "std::optional<::llvm::StringRef>", "getLabel">,
    InterfaceMethod<"The label attribute, null when absent.",
      "::mlir::StringAttr", "getLabelAttr">,
    InterfaceMethod<"The property.", "::mlir::Value", "getProperty">,
    InterfaceMethod<"The enable, null when absent.", "::mlir::Value",
      "getEnable">
  ];
}

#endif // ORVANE_VERIF_INTERFACES_TD
