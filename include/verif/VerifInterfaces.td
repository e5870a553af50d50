#ifndef ORVANE_VERIF_INTERFACES_TD
#define ORVANE_VERIF_INTERFACES_TD

include "mlir/IR/OpBase.td"

def RequireLike : OpInterface<"RequireLike"> {
  let cppNamespace = "::orvane::verif";
  let description = [{
    A statement of a contract (`verif.require`, `verif.ensure`): a property
    with an optional enable and an optional label, read without knowing which
    of the statements it is.
  }];
  let methods = [
    InterfaceMethod<"Returns the label text, if there is a label.",
      "std::optional<::llvm::StringRef>", "getLabel">,
    InterfaceMethod<"Returns the label attribute, null when absent.",
      "::mlir::StringAttr", "getLabelAttr">,
    InterfaceMethod<"Returns the property, operand 0.",
      "::mlir::Value", "getProperty">,
    InterfaceMethod<"Returns the enable, null when absent.",
      "::mlir::Value", "getEnable">
  ];
}

#endif // ORVANE_VERIF_INTERFACES_TD
