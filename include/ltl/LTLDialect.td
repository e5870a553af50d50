#ifndef ORVANE_LTL_DIALECT_TD
#define ORVANE_LTL_DIALECT_TD

include "support/GenericBuilders.td"

def LTL_Dialect : Dialect {
  let name = "ltl";
  let cppNamespace = "::orvane::ltl";
  let summary = "Linear temporal logic: sequences, properties and clocks";
  let useDefaultTypePrinterParser = 1;
}

#endif // ORVANE_LTL_DIALECT_TD
