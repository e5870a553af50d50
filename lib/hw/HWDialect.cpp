//===- HWDialect.cpp - The hw dialect -------------------------------------===//
#include "hw/HWOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "support/CustomDirectives.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::hw;

#include "hw/HWDialect.cpp.inc"

void HWDialect::initialize() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "hw/HWTypes.cpp.inc"
      >();
  addOperations<
#define GET_OP_LIST
#include "hw/HWOps.cpp.inc"
      >();
}

OpFoldResult ConstantOp::fold(FoldAdaptor) { return getValueAttr(); }

LogicalResult
ConstantOp::inferReturnTypes(MLIRContext *, std::optional<Location>, ValueRange,
                             DictionaryAttr, OpaqueProperties properties,
                             RegionRange,
                             SmallVectorImpl<Type> &inferredReturnTypes) {
  // A state filled by the generic builder without attributes has none.
  auto *props = properties.as<Properties *>();
  if (!props || !props->value)
    return failure();
  IntegerAttr value = props->value;
  inferredReturnTypes.push_back(value.getType());
  return success();
}

LogicalResult ConstantOp::verify() {
  if (getValueAttr().getType() != getType())
    return emitOpError("attribute type ")
           << getValueAttr().getType() << " differs from result type "
           << getType();
  return success();
}

#define GET_TYPEDEF_CLASSES
#include "hw/HWTypes.cpp.inc"

#define GET_OP_CLASSES
#include "hw/HWOps.cpp.inc"
