//===- HWDialect.cpp - The hw dialect -------------------------------------===//
#include "hw/HWOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/Matchers.h"
#include "support/CustomDirectives.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::hw;

#include "hw/HWDialect.cpp.inc"

// Registers the generated types and operations of the hw dialect, and defines folding, result type
// inference and verification for its constant, all driven by the value attribute, whose type must
// be the result type.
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
  // Inference can run before the op exists, let alone is verified, so a null value must fail here:
  // the getType() below would dereference it.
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

LogicalResult ArrayType::verify(function_ref<InFlightDiagnostic()> emitError,
                                Type indexType, Type elementType) {
  auto fits = [](Type type, unsigned maxWidth) {
    auto intType = dyn_cast<IntegerType>(type);
    return intType && intType.isSignless() && intType.getWidth() >= 1 &&
           intType.getWidth() <= maxWidth;
  };
  if (!fits(indexType, kMaxIndexWidth))
    return emitError() << "array index type must be a signless integer of 1 "
                          "to "
                       << kMaxIndexWidth << " bits, not " << indexType;
  if (!fits(elementType, kMaxElementWidth))
    return emitError() << "array element type must be a signless integer of "
                          "1 to "
                       << kMaxElementWidth << " bits, not " << elementType;
  return success();
}

/// True when two indices are known to be the same: one value, or two
/// constants of one value.
static bool sameIndex(Value a, Value b) {
  if (a == b)
    return true;
  APInt x, y;
  return matchPattern(a, m_ConstantInt(&x)) &&
         matchPattern(b, m_ConstantInt(&y)) && x == y;
}

/// True when two indices are known to differ: two different constants.
static bool differentIndex(Value a, Value b) {
  APInt x, y;
  return matchPattern(a, m_ConstantInt(&x)) &&
         matchPattern(b, m_ConstantInt(&y)) && x != y;
}

OpFoldResult ArrayReadOp::fold(FoldAdaptor) {
  if (auto broadcast = getArray().getDefiningOp<ArrayBroadcastOp>())
    return broadcast.getValue();
  auto write = getArray().getDefiningOp<ArrayWriteOp>();
  if (!write)
    return {};
  if (sameIndex(write.getIndex(), getIndex()))
    return write.getValue();
  // A write elsewhere cannot be seen here: read under it.
  if (differentIndex(write.getIndex(), getIndex()) &&
      write.getArray() != getArray()) {
    getArrayMutable().assign(write.getArray());
    return getResult();
  }
  return {};
}

OpFoldResult ArrayWriteOp::fold(FoldAdaptor) {
  // Writing back what is there already leaves the array as it was.
  if (auto read = getValue().getDefiningOp<ArrayReadOp>();
      read && read.getArray() == getArray() &&
      sameIndex(read.getIndex(), getIndex()))
    return getArray();
  // A write hides an earlier write to the same index.
  if (auto earlier = getArray().getDefiningOp<ArrayWriteOp>();
      earlier && earlier.getArray() != getArray() &&
      sameIndex(earlier.getIndex(), getIndex())) {
    getArrayMutable().assign(earlier.getArray());
    return getResult();
  }
  return {};
}

#define GET_TYPEDEF_CLASSES
#include "hw/HWTypes.cpp.inc"

#define GET_OP_CLASSES
#include "hw/HWOps.cpp.inc"
