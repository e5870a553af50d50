//===- MiscOps.cpp - Reset tracking and formatted printing ----------------===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

//===----------------------------------------------------------------------===//
// HasBeenResetOp
//===----------------------------------------------------------------------===//

OpFoldResult HasBeenResetOp::fold(FoldAdaptor adaptor) {
  // A reset that never changes never fires, whatever its value.
  if (adaptor.getReset())
    return BoolAttr::get(getContext(), false);
  // A synchronous reset needs clock edges, which a constant clock never has.
  // The flag may come from the generic builder without `async` (it would not
  // verify); it is then unknown whether the reset depends on the clock.
  BoolAttr async = getAsyncAttr();
  if (async && !async.getValue() && adaptor.getClock())
    return BoolAttr::get(getContext(), false);
  return {};
}

//===----------------------------------------------------------------------===//
// FormatVerilogStringOp
//===----------------------------------------------------------------------===//

ParseResult FormatVerilogStringOp::parseSubstitutionTypes(
    OpAsmParser &parser, SmallVectorImpl<Type> &types,
    ArrayRef<OpAsmParser::UnresolvedOperand> operands) {
  if (operands.empty()) {
    // Written types are still taken, and refused by the operand resolution.
    Type first;
    OptionalParseResult parsed = parser.parseOptionalType(first);
    if (!parsed.has_value())
      return success();
    if (failed(*parsed))
      return failure();
    types.push_back(first);
    if (failed(parser.parseOptionalComma()))
      return success();
  }
  return parser.parseTypeList(types);
}

void FormatVerilogStringOp::printSubstitutionTypes(OpAsmPrinter &printer,
                                                   Operation *, TypeRange types,
                                                   OperandRange) {
  printer << types;
}

//===----------------------------------------------------------------------===//
// PrintOp
//===----------------------------------------------------------------------===//

ParseResult PrintOp::parseStringOperandType(OpAsmParser &parser, Type &type) {
  if (succeeded(parser.parseOptionalColon()))
    return parser.parseType(type);
  type = hw::StringType::get(parser.getContext());
  return success();
}

void PrintOp::printStringOperandType(OpAsmPrinter &printer, Operation *,
                                     Type type) {
  if (!isa<hw::StringType>(type))
    printer << " : " << type;
}
