#ifndef ORVANE_VERIF_MISC_OPS_TD
#define ORVANE_VERIF_MISC_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def Verif_HasBeenResetOp : Verif_Op<"has_been_reset", [
    Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "whether the design has been reset";
  let description = [{
    Yields an `i1` flag that tells whether the reset has taken effect. The
    clock and the reset are `i1` values; the keyword after the comma says
    whether the reset acts asynchronously (`async`) or on the clock (`sync`).

    The flag folds to false when the reset is a constant, since such a reset
    never fires, and when a synchronous reset has a constant clock, since
    that clock has no edges.

    ```mlir
    func.func @example(%clk: i1, %rst: i1) -> (i1, i1) {
      %a = verif.has_been_reset %clk, async %rst
      %s = verif.has_been_reset %clk, sync %rst
      return %a, %s : i1, i1
    }
    ```
  }];
  let arguments = (ins I1:$clock, I1:$reset, BoolAttr:$async);
  let results = (outs I1:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = [{
    $clock `,` custom<KeywordBool>($async, "\"async\"", "\"sync\"") $reset
    attr-dict
  }];
  let hasFolder = 1;
}

def Verif_FormatVerilogStringOp : Verif_Op<"format_verilog_string", [
    Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "a string made from a Verilog-style format";
  let description = [{
    Makes an `!hw.string` from a format string and a list of substitutions.
    The format string is not interpreted here, so nothing relates its
    specifiers to the number or the types of the substitutions, which may be
    of any type. The substitution types follow the colon; there are none when
    the parentheses are empty.

    ```mlir
    func.func @example(%x: i8, %y: i1) -> (!hw.string, !hw.string) {
      %s = verif.format_verilog_string "x=%d y=%b"(%x, %y) : i8, i1
      %t = verif.format_verilog_string "done"() :
      return %s, %t : !hw.string, !hw.string
    }
    ```
  }];
  let arguments = (ins Verif_FormatStringAttr:$formatString,
                       Variadic<Verif_AnyNonToken>:$substitutions);
  let results = (outs Verif_HWStringType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = [{
    $formatString `(` $substitutions `)` `:`
    custom<SubstitutionTypes>(type($substitutions), ref($substitutions))
    attr-dict
  }];
}

def Verif_PrintOp : Verif_Op<"print"> {
  let summary = "print a string";
  let description = [{
    Prints a string value: an `!hw.string` or an `hw` alias of it, through
    any number of aliases. The operand's type is written after a colon only
    when it is an alias. A print has side effects and is never removed as
    dead code.

    ```mlir
    func.func @example(%x: i8, %a: !hw.typealias<"msg", !hw.string>) {
      %s = verif.format_verilog_string "x=%d"(%x) : i8
      verif.print %s
      verif.print %a : !hw.typealias<"msg", !hw.string>
      return
    }
    ```
  }];
  let arguments = (ins Verif_HWStringValue:$string);
  let assemblyFormat = [{
    $string attr-dict `` custom<StringOperandType>(type($string))
  }];
}

#endif // ORVANE_VERIF_MISC_OPS_TD
