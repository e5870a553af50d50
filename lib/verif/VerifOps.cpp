//===- VerifOps.cpp - Generated operations and their directives -----------===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/OpImplementation.h"
#include "support/CustomDirectives.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

#define ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID(OP)                             \
  MLIR_DEFINE_EXPLICIT_TYPE_ID(                                                \
      ::orvane::verif::detail::OP##GenericAdaptorBase::Properties)
ORVANE_VERIF_OPS_WITH_PROPERTIES(ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID)
#undef ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID

// The custom directives of single operations, file-local before the
// generated operation classes that call them.

//===----------------------------------------------------------------------===//
// FormatVerilogStringOp
//===----------------------------------------------------------------------===//

// The type list after the colon may be empty when there are no
// substitutions, as the printer writes it then.
static ParseResult
parseSubstitutionTypes(OpAsmParser &parser, SmallVectorImpl<Type> &types,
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

static void printSubstitutionTypes(OpAsmPrinter &printer, FormatVerilogStringOp,
                                   TypeRange types, OperandRange) {
  printer << types;
}

//===----------------------------------------------------------------------===//
// PrintOp
//===----------------------------------------------------------------------===//

// The operand's type is written, after a colon, only when it is not the
// string type itself (an `hw` alias of it), so that the text reads back.
static ParseResult parseStringOperandType(OpAsmParser &parser, Type &type) {
  if (succeeded(parser.parseOptionalColon()))
    return parser.parseType(type);
  type = hw::StringType::get(parser.getContext());
  return success();
}

static void printStringOperandType(OpAsmPrinter &printer, PrintOp, Type type) {
  if (!isa<hw::StringType>(type))
    printer << " : " << type;
}

#include "verif/VerifEnums.cpp.inc"
#include "verif/VerifInterfaces.cpp.inc"

#define GET_OP_CLASSES
#include "verif/VerifOps.cpp.inc"
