#ifndef ORVANE_SEQ_TYPES_TD
#define ORVANE_SEQ_TYPES_TD

include "seq/SeqDialect.td"
include "mlir/IR/AttrTypeBase.td"

def Seq_ClockType : TypeDef<Seq_Dialect, "Clock"> {
  let mnemonic = "clock";
  let summary = "a clock signal";
  let description = [{
    A clock: low or high at any moment. Registers sample on its rising
    edge.

    ```mlir
    func.func @f(%clk: !seq.clock) -> !seq.clock {
      return %clk : !seq.clock
    }
    ```
  }];
}

#endif // ORVANE_SEQ_TYPES_TD
