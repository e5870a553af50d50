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

// A fold may only return a value of the result's type: an `i1` input is a
// sequence of one cycle, but not a value of the sequence type.
static OpFoldResult sameTypeOrNull(Value input, Value result) {
  if (input.getType() == result.getType())
    return input;
  return {};
}

OpFoldResult DelayOp::fold(FoldAdaptor) {
  if (getDelay() != 0 || getLength().value_or(0) != 0)
    return {};
  return sameTypeOrNull(getInput(), getResult());
}

OpFoldResult RepeatOp::fold(FoldAdaptor) {
  if (getCount() != 1 || getMore().value_or(0) != 0)
    return {};
  return sameTypeOrNull(getInput(), getResult());
}

OpFoldResult ConcatOp::fold(FoldAdaptor) {
  if (getInputs().size() != 1)
    return {};
  return sameTypeOrNull(getInputs().front(), getResult());
}

LogicalResult ConcatOp::verify() {
  if (getInputs().empty())
    return emitOpError("needs at least one input");
  return success();
}

// `ltl.and` and `ltl.or` give a sequence when every input is an `i1` or a
// sequence, and a property as soon as one input is a property.
static LogicalResult
inferLogicType(MLIRContext *context, ValueRange operands,
               SmallVectorImpl<Type> &inferredReturnTypes) {
  bool property = llvm::any_of(
      operands, [](Value v) { return isa<PropertyType>(v.getType()); });
  inferredReturnTypes.push_back(property ? Type(PropertyType::get(context))
                                         : Type(SequenceType::get(context)));
  return success();
}

LogicalResult AndOp::inferReturnTypes(MLIRContext *context,
                                      std::optional<Location>,
                                      ValueRange operands, DictionaryAttr,
                                      OpaqueProperties, RegionRange,
                                      SmallVectorImpl<Type> &inferred) {
  return inferLogicType(context, operands, inferred);
}

LogicalResult OrOp::inferReturnTypes(MLIRContext *context,
                                     std::optional<Location>,
                                     ValueRange operands, DictionaryAttr,
                                     OpaqueProperties, RegionRange,
                                     SmallVectorImpl<Type> &inferred) {
  return inferLogicType(context, operands, inferred);
}

LogicalResult AndOp::verify() {
  if (getInputs().empty())
    return emitOpError("needs at least one input");
  return success();
}

LogicalResult OrOp::verify() {
  if (getInputs().empty())
    return emitOpError("needs at least one input");
  return success();
}

OpFoldResult AndOp::fold(FoldAdaptor) {
  if (getInputs().size() != 1)
    return {};
  return sameTypeOrNull(getInputs().front(), getResult());
}

OpFoldResult OrOp::fold(FoldAdaptor) {
  if (getInputs().size() != 1)
    return {};
  return sameTypeOrNull(getInputs().front(), getResult());
}

#define GET_TYPEDEF_CLASSES
#include "ltl/LTLTypes.cpp.inc"

#define GET_OP_CLASSES
#include "ltl/LTLOps.cpp.inc"
