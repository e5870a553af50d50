//===- LTLDialect.cpp - The ltl dialect -----------------------------------===//
#include "ltl/LTLOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::ltl;

#include "ltl/LTLDialect.cpp.inc"
#include "ltl/LTLEnums.cpp.inc"

void LTLDialect::initialize() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "ltl/LTLTypes.cpp.inc"
      >();
  addOperations<
#define GET_OP_LIST
#include "ltl/LTLOps.cpp.inc"
      >();
}

// Clocking keeps the kind of its input: a clocked property is a property, a
// clocked boolean or sequence is a sequence.
LogicalResult
ClockOp::inferReturnTypes(MLIRContext *context, std::optional<Location>,
                          ValueRange operands, DictionaryAttr, OpaqueProperties,
                          RegionRange,
                          SmallVectorImpl<Type> &inferredReturnTypes) {
  if (!operands.empty() && isa<PropertyType>(operands[0].getType()))
    inferredReturnTypes.push_back(PropertyType::get(context));
  else
    inferredReturnTypes.push_back(SequenceType::get(context));
  return success();
}

OpFoldResult BooleanConstantOp::fold(FoldAdaptor) { return getValueAttr(); }

#define GET_TYPEDEF_CLASSES
#include "ltl/LTLTypes.cpp.inc"

#define GET_OP_CLASSES
#include "ltl/LTLOps.cpp.inc"
