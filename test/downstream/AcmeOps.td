#ifndef ACME_OPS_TD
#define ACME_OPS_TD

// The types-only files bring the types and no operations of their dialects.
include "hw/HWTypes.td"
include "ltl/LTLTypes.td"
include "seq/SeqTypes.td"

def Acme_Dialect : Dialect {
  let name = "acme";
  let cppNamespace = "::acme";
}

def Acme_CheckOp : Op<Acme_Dialect, "check"> {
  let arguments = (ins LTL_PropertyType:$property, Seq_ClockType:$clock,
                       HW_StringType:$message);
  let assemblyFormat = [{
    $property `,` $clock `,` $message attr-dict
  }];
}

#endif // ACME_OPS_TD
