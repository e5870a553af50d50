#ifndef ORVANE_LTL_DIALECT_TD
#define ORVANE_LTL_DIALECT_TD

include "support/GenericBuilders.td"

def LTL_Dialect : Dialect {
  let name = "ltl";
  let cppNamespace = "::orvane::ltl";
  let summary = "Linear temporal logic: sequences, properties and clocks";
  let description = [{
    Temporal values: sequences (`!ltl.sequence`) and properties
    (`!ltl.property`), which the assertions of `verif` take besides `i1`,
    and the clocking of either on an edge of a clock.
  }];
  let useDefaultTypePrinterParser = 1;
}

#endif // ORVANE_LTL_DIALECT_TD
