//===- FormalOps.cpp - Formal tests and symbolic values -------------------===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;

//===----------------------------------------------------------------------===//
// SymbolicValueOp
//===----------------------------------------------------------------------===//

// The result is named after `name`; the textual form relies on it to leave
// out a name that the result already spells (see printImplicitSSAName).
void SymbolicValueOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) {
  if (StringAttr name = getNameAttr(); name && !name.getValue().empty())
    setNameFn(getResult(), name.getValue());
}
