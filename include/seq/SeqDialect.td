#ifndef ORVANE_SEQ_DIALECT_TD
#define ORVANE_SEQ_DIALECT_TD

include "support/GenericBuilders.td"

def Seq_Dialect : Dialect {
  let name = "seq";
  let cppNamespace = "::orvane::seq";
  let summary = "Sequential logic: clocks and registers";
  let description = [{
    Clocks are values of type `!seq.clock`, two-valued like a wire: low or
    high. They are made from constants or from `i1` signals, inverted, and
    read back as `i1`. `seq.compreg` is a register that takes its data input
    on each rising edge of its clock.
  }];
  let useDefaultTypePrinterParser = 1;
}

#endif // ORVANE_SEQ_DIALECT_TD
