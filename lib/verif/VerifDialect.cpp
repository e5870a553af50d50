//===- VerifDialect.cpp - The verif dialect -------------------------------===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

#include "verif/VerifDialect.cpp.inc"

void VerifDialect::initialize() {
  addOperations<
#define GET_OP_LIST
#include "verif/VerifOps.cpp.inc"
      >();
}

Operation *VerifDialect::materializeConstant(OpBuilder &builder,
                                             Attribute value, Type type,
                                             Location loc) {
  auto intType = dyn_cast<IntegerType>(type);
  auto intAttr = dyn_cast<IntegerAttr>(value);
  // An hw constant whose attribute type differs from its result type would
  // not verify; make nothing rather than invalid IR.
  if (!intType || !intAttr || intAttr.getType() != type)
    return nullptr;
  return hw::ConstantOp::create(builder, loc, intType, intAttr);
}
