#ifndef ORVANE_SEQ_TD
#define ORVANE_SEQ_TD

include "mlir/IR/AttrTypeBase.td"
include "mlir/IR/OpBase.td"

def Seq_Dialect : Dialect {
  let name = "seq";
  let cppNamespace = "::orvane::seq";
  let summary = "Sequential logic: the clock type";
  let useDefaultTypePrinterParser = 1;
}

def Seq_ClockType : TypeDef<Seq_Dialect, "Clock"> {
  let mnemonic = "clock";
  let summary = "a clock signal";
}

#endif // ORVANE_SEQ_TD
