#ifndef ORVANE_SEQ_OPS_TD
#define ORVANE_SEQ_OPS_TD

include "seq/SeqTypes.td"
include "hw/HWTypes.td"
include "mlir/IR/EnumAttr.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class Seq_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<Seq_Dialect, mnemonic, traits>;

def Seq_ClockConst : I32EnumAttr<"ClockConst", "clock constant", [
    I32EnumAttrCase<"Low", 0, "low">,
    I32EnumAttrCase<"High", 1, "high">]> {
  let cppNamespace = "::orvane::seq";
}

//===----------------------------------------------------------------------===//
// ConstClockOp
//===----------------------------------------------------------------------===//

def Seq_ConstClockOp : Seq_Op<"const_clock", [Pure]> {
  let summary = "a clock that stays low or high";
  let description = [{
    A clock with a constant level, `low` or `high`.

    ```mlir
    %c = seq.const_clock low
    ```
  }];
  let arguments = (ins Seq_ClockConst:$value);
  let results = (outs Seq_ClockType:$result);
  let assemblyFormat = "$value attr-dict";
}

//===----------------------------------------------------------------------===//
// ToClockOp, FromClockOp, ClockInverterOp
//===----------------------------------------------------------------------===//

def Seq_ToClockOp : Seq_Op<"to_clock", [Pure]> {
  let summary = "a clock from a 1-bit signal";
  let description = [{
    The clock is high exactly when the signal is 1.

    ```mlir
    func.func @f(%b: i1) -> !seq.clock {
      %c = seq.to_clock %b
      return %c : !seq.clock
    }
    ```
  }];
  let arguments = (ins I1:$input);
  let results = (outs Seq_ClockType:$result);
  let assemblyFormat = "$input attr-dict";
}

def Seq_FromClockOp : Seq_Op<"from_clock", [Pure]> {
  let summary = "the level of a clock as a 1-bit signal";
  let description = [{
    1 exactly when the clock is high.

    ```mlir
    func.func @f(%c: !seq.clock) -> i1 {
      %b = seq.from_clock %c
      return %b : i1
    }
    ```
  }];
  let arguments = (ins Seq_ClockType:$input);
  let results = (outs I1:$result);
  let assemblyFormat = "$input attr-dict";
}

def Seq_ClockInverterOp : Seq_Op<"clock_inv", [Pure]> {
  let summary = "an inverted clock";
  let description = [{
    High exactly when its input is low.

    ```mlir
    func.func @f(%c: !seq.clock) -> !seq.clock {
      %n = seq.clock_inv %c
      return %n : !seq.clock
    }
    ```
  }];
  let arguments = (ins Seq_ClockType:$input);
  let results = (outs Seq_ClockType:$result);
  let assemblyFormat = "$input attr-dict";
}

//===----------------------------------------------------------------------===//
// CompRegOp
//===----------------------------------------------------------------------===//

def Seq_CompRegOp : Seq_Op<"compreg", [
    AllTypesMatch<["input", "result"]>]> {
  let summary = "a register clocked on the rising edge";
  let description = [{
    Holds a value of its input's type. On each rising edge of `clk` it takes
    the value of `input`; between edges it keeps its value. With `initial`
    it starts at that value, written as an integer literal of the register's
    width (signed or unsigned); without, its value at the start is unknown.

    A register of array type (`!hw.array`) is a memory: it takes the whole
    array at each edge. Its `initial` literal, of the element width, is the
    value of every element at the start; without, the contents at the start
    are unknown.

    ```mlir
    hw.module @counter {
    ^bb0(%clk: !seq.clock):
      %one = hw.constant 1 : i8
      %next = arith.addi %count, %one : i8
      %count = seq.compreg %next, %clk initial 0 : i8
    }

    hw.module @memory {
    ^bb0(%clk: !seq.clock, %we: i1, %addr: i4, %data: i8):
      %written = hw.array_write %mem[%addr], %data : !hw.array<i4, i8>
      %next = arith.select %we, %written, %mem : !hw.array<i4, i8>
      %mem = seq.compreg %next, %clk initial 0 : !hw.array<i4, i8>
    }
    ```
  }];
  let arguments = (ins HW_IntegerOrArray:$input, Seq_ClockType:$clk,
                       OptionalAttr<APIntAttr>:$initial);
  let results = (outs HW_IntegerOrArray:$result);
  let assemblyFormat = [{
    $input `,` $clk custom<InitialValue>($initial, type($input)) attr-dict
  }];
  let hasVerifier = 1;
}

#endif // ORVANE_SEQ_OPS_TD
