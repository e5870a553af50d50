//===- SeqDialect.cpp - The seq dialect -----------------------------------===//
#include "seq/SeqOps.h"

#include "hw/HWOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "support/CustomDirectives.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::seq;

/// The type of a register's `initial` literal: the register's, or for an
/// array its element's (every element starts at it).
static Type initialType(Type registerType) {
  if (auto array = dyn_cast<orvane::hw::ArrayType>(registerType))
    return array.getElementType();
  return registerType;
}

#include "seq/SeqDialect.cpp.inc"
#include "seq/SeqEnums.cpp.inc"

void SeqDialect::initialize() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "seq/SeqTypes.cpp.inc"
      >();
  addOperations<
#define GET_OP_LIST
#include "seq/SeqOps.cpp.inc"
      >();
}

// `initial V : T` or `: T`. The literal comes before the type that gives it
// its width, so it is read as a plain integer and checked against T after.
static ParseResult parseInitialValue(OpAsmParser &parser, IntegerAttr &initial,
                                     Type &type) {
  APInt value;
  bool hasInitial = succeeded(parser.parseOptionalKeyword("initial"));
  SMLoc valueLoc = parser.getCurrentLocation();
  if (hasInitial &&
      (orvane::refuseUnfitLiteral(parser) || parser.parseInteger(value)))
    return failure();
  if (parser.parseColonType(type))
    return failure();
  if (!hasInitial)
    return success();
  auto intType = dyn_cast<IntegerType>(initialType(type));
  if (!intType)
    return success(); // The operand's constraint reports the type.
  unsigned width = intType.getWidth();
  // The literal is read at its minimal signed width; it fits when it is a
  // signed or an unsigned number of the register's width.
  bool fits = value.isNegative() ? value.getSignificantBits() <= width
                                 : value.getActiveBits() <= width;
  if (!fits)
    return parser.emitError(valueLoc, "initial value ")
           << llvm::toString(value, 10, /*Signed=*/true) << " does not fit in "
           << intType;
  initial = IntegerAttr::get(intType, value.sextOrTrunc(width));
  return success();
}

static void printInitialValue(OpAsmPrinter &printer, CompRegOp,
                              IntegerAttr initial, Type type) {
  if (initial) {
    // Signed, as MLIR prints integers, except that an i1 is 0 or 1.
    APInt value = initial.getValue();
    printer << "initial ";
    value.print(printer.getStream(), /*isSigned=*/value.getBitWidth() != 1);
    printer << ' ';
  }
  printer << ": " << type;
}

LogicalResult CompRegOp::verify() {
  if (IntegerAttr initial = getInitialAttr();
      initial && initial.getType() != initialType(getType())) {
    if (isa<orvane::hw::ArrayType>(getType()))
      return emitOpError("initial value type ")
             << initial.getType() << " differs from element type "
             << initialType(getType()) << " of register type " << getType();
    return emitOpError("initial value type ")
           << initial.getType() << " differs from register type " << getType();
  }
  return success();
}

#define GET_TYPEDEF_CLASSES
#include "seq/SeqTypes.cpp.inc"

#define GET_OP_CLASSES
#include "seq/SeqOps.cpp.inc"
