//===- Constraints.td - Constraints shared by the dialects -*- tablegen -*-===//
#ifndef ORVANE_SUPPORT_CONSTRAINTS_TD
#define ORVANE_SUPPORT_CONSTRAINTS_TD

include "mlir/IR/CommonAttrConstraints.td"

// MLIR's parser reads `@""`, but prints an empty symbol name as text that it
// does not read back; no symbol can be referred to by it either.
def Orvane_SymbolNameAttr : ConfinedAttr<SymbolNameAttr, [
    AttrConstraint<CPred<"!::llvm::cast<::mlir::StringAttr>($_self).empty()">,
                   "that is not empty">]>;

#endif // ORVANE_SUPPORT_CONSTRAINTS_TD
