//===- FormalOps.cpp - Formal tests and symbolic values ---===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;

//===----------------------------------------------------------------------===//
// SymbolicValueOp
//===----------------------------------------------------------------------===//

void SymbolicValueOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) {
  if (StringAttr name = getNameAttr(); name && !name.getValue().empty())
    setNameFn(getResult(), name.getValue());
}
