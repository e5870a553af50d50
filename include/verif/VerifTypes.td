#ifndef ORVANE_VERIF_TYPES_TD
#define ORVANE_VERIF_TYPES_TD

include "mlir/IR/EnumAttr.td"
include "mlir/IR/OpBase.td"

// Types of the sibling dialects, recognised by class only.

def Verif_LTLSequenceType : Type<
    CPred<"::llvm::isa<::orvane::ltl::SequenceType>($_self)">,
    "LTL sequence type", "::orvane::ltl::SequenceType">;
def Verif_LTLPropertyType : Type<
    CPred<"::llvm::isa<::orvane::ltl::PropertyType>($_self)">,
    "LTL property type", "::orvane::ltl::PropertyType">;

def Verif_PropertyType : AnyTypeOf<
    [I1, Verif_LTLSequenceType, Verif_LTLPropertyType],
    "1-bit signless integer or LTL sequence type or LTL property type">;

// The string type, also behind any depth of hw type aliases.
class Verif_HWStringOf<string cppType> : Type<
    CPred<"::orvane::hw::type_isa<::orvane::hw::StringType>($_self)">,
    "a HW string", cppType>;
// A string value may have an alias type, so its accessor gives a plain type.
def Verif_HWStringValue : Verif_HWStringOf<"::mlir::Type">;
// A result made as the string type itself.
def Verif_HWStringType : Verif_HWStringOf<"::orvane::hw::StringType">,
  BuildableType<"::orvane::hw::StringType::get($_builder.getContext())">;

// Attributes read in the custom forms with no type supplied, so that a value
// of another kind is parsed whole and then refused as being of the wrong kind
// (and the entries of an array keep the types written for them).
def Verif_FormatStringAttr : StringBasedAttr<StrAttrPred, "string attribute"> {
  let valueType = ?;
}
def Verif_UntypedArrayAttr : ArrayAttrBase<
    CPred<"::llvm::isa<::mlir::ArrayAttr>($_self)">, "array attribute"> {
  let valueType = ?;
}

// MLIR has no token type any more; the descriptions stay as users know them.
def Verif_AnyNonToken : Type<CPred<"true">, "any non-token type">;

// The edge of a clocked assertion, stored as a plain `i32` integer attribute.
// The numbers are the stored form (generic form, bytecode) and must not change;
// they equal those of the ltl clock edges, which convert by number.
def Verif_ClockEdge : I32EnumAttr<"ClockEdge", "clock edge", [
    I32EnumAttrCase<"PosEdge", 0, "posedge">,
    I32EnumAttrCase<"NegEdge", 1, "negedge">,
    I32EnumAttrCase<"BothEdges", 2, "edge">]> {
  let cppNamespace = "::orvane::verif";
}

#endif // ORVANE_VERIF_TYPES_TD
