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

//===----------------------------------------------------------------------===//
// Arrays
//===----------------------------------------------------------------------===//

class HW_ArrayTypeOf<string name, string what, string get> :
    TypesMatchWith<name # " is the array's " # what, "array", name,
                   "::llvm::cast<::orvane::hw::ArrayType>($_self)." # get # "()">;

def HW_ArrayReadOp : HW_Op<"array_read", [Pure,
    HW_ArrayTypeOf<"index", "index type", "getIndexType">,
    HW_ArrayTypeOf<"result", "element type", "getElementType">]> {
  let summary = "the element of an array at an index";
  let description = [{
    The element that `array` holds at `index`.

    ```mlir
    func.func @f(%mem: !hw.array<i4, i8>, %addr: i4) -> i8 {
      %word = hw.array_read %mem[%addr] : !hw.array<i4, i8>
      return %word : i8
    }
    ```
  }];
  let arguments = (ins HW_ArrayType:$array, AnySignlessInteger:$index);
  let results = (outs AnySignlessInteger:$result);
  let assemblyFormat = "$array `[` $index `]` attr-dict `:` qualified(type($array))";
  let hasFolder = 1;
}

def HW_ArrayWriteOp : HW_Op<"array_write", [Pure,
    AllTypesMatch<["array", "result"]>,
    HW_ArrayTypeOf<"index", "index type", "getIndexType">,
    HW_ArrayTypeOf<"value", "element type", "getElementType">]> {
  let summary = "an array with one element replaced";
  let description = [{
    `array` with the element at `index` set to `value`; every other element
    is `array`'s. The operand is not changed: arrays are values.

    ```mlir
    func.func @f(%mem: !hw.array<i4, i8>, %addr: i4, %data: i8)
        -> !hw.array<i4, i8> {
      %next = hw.array_write %mem[%addr], %data : !hw.array<i4, i8>
      return %next : !hw.array<i4, i8>
    }
    ```
  }];
  let arguments = (ins HW_ArrayType:$array, AnySignlessInteger:$index,
                       AnySignlessInteger:$value);
  let results = (outs HW_ArrayType:$result);
  let assemblyFormat = [{
    $array `[` $index `]` `,` $value attr-dict `:` qualified(type($array))
  }];
  let hasFolder = 1;
}

def HW_ArrayBroadcastOp : HW_Op<"array_broadcast", [Pure,
    TypesMatchWith<"value is the array's element type", "result", "value",
                   "::llvm::cast<::orvane::hw::ArrayType>($_self).getElementType()">]> {
  let summary = "an array that holds one value at every index";
  let description = [{
    Every element is `value`.

    ```mlir
    func.func @f(%zero: i8) -> !hw.array<i4, i8> {
      %mem = hw.array_broadcast %zero : !hw.array<i4, i8>
      return %mem : !hw.array<i4, i8>
    }
    ```
  }];
  let arguments = (ins AnySignlessInteger:$value);
  let results = (outs HW_ArrayType:$result);
  let assemblyFormat = "$value attr-dict `:` qualified(type($result))";
}

def HW_ArrayEqOp : HW_Op<"array_eq", [Pure, Commutative,
    AllTypesMatch<["lhs", "rhs"]>]> {
  let summary = "whether two arrays hold the same element at every index";
  let description = [{
    1 when `lhs` and `rhs` are equal at every index, 0 when they differ at
    one or more. (`arith.select` chooses between two arrays as between two
    integers.)

    ```mlir
    func.func @f(%a: !hw.array<i4, i8>, %b: !hw.array<i4, i8>) -> i1 {
      %same = hw.array_eq %a, %b : !hw.array<i4, i8>
      return %same : i1
    }
    ```
  }];
  let arguments = (ins HW_ArrayType:$lhs, HW_ArrayType:$rhs);
  let results = (outs I1:$result);
  let assemblyFormat = "$lhs `,` $rhs attr-dict `:` qualified(type($lhs))";
}

#endif // ORVANE_HW_OPS_TD
