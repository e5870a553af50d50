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

def HW_ArrayType : HW_Type<"Array", "array"> {
  let summary = "a memory: an element for every index";
  let description = [{
    A value that maps every index of the index type's width to an element
    of the element type, as a memory holds a word at every address. Both
    are signless integers: the index of 1 to 30 bits, the element of 1 to
    65536 bits. An element cannot itself be an array.

    ```mlir
    func.func @f(%mem: !hw.array<i4, i8>) -> !hw.array<i4, i8> {
      return %mem : !hw.array<i4, i8>
    }
    ```
  }];
  let parameters = (ins "::mlir::Type":$indexType, "::mlir::Type":$elementType);
  let assemblyFormat = "`<` $indexType `,` $elementType `>`";
  let genVerifyDecl = 1;
  let extraClassDeclaration = [{
    /// Indices wider than this would make a memory no design has; the
    /// checker's encodings count on indices fitting a machine word.
    static constexpr unsigned kMaxIndexWidth = 30;
    /// As for any integer the checker reads.
    static constexpr unsigned kMaxElementWidth = 1u << 16;
    unsigned getIndexWidth() const {
      return ::llvm::cast<::mlir::IntegerType>(getIndexType()).getWidth();
    }
    unsigned getElementWidth() const {
      return ::llvm::cast<::mlir::IntegerType>(getElementType()).getWidth();
    }
  }];
}

// A register's value: an integer or an array of integers.
def HW_IntegerOrArray : AnyTypeOf<[AnySignlessInteger, HW_ArrayType],
                                  "signless integer or array">;

#endif // ORVANE_HW_TYPES_TD
