#ifndef ORVANE_HW_DIALECT_TD
#define ORVANE_HW_DIALECT_TD

include "support/GenericBuilders.td"
include "mlir/IR/CommonAttrConstraints.td"

def HW_Dialect : Dialect {
  let name = "hw";
  let cppNamespace = "::orvane::hw";
  let summary = "Hardware core: constants, modules, strings and type aliases";
  let description = [{
    The hardware vocabulary that the other dialects build on: integer
    constants, modules whose block arguments are their ports, a string type
    for messages and named type aliases.
  }];
  let useDefaultTypePrinterParser = 1;
}

#endif // ORVANE_HW_DIALECT_TD
