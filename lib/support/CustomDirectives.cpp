//===- CustomDirectives.cpp - Shared custom assembly directives -----------===//
#include "support/CustomDirectives.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"

using namespace mlir;

ParseResult orvane::parseKeywordBool(OpAsmParser &parser, BoolAttr &attr,
                                     StringRef trueKeyword,
                                     StringRef falseKeyword) {
  if (succeeded(parser.parseOptionalKeyword(trueKeyword))) {
    attr = parser.getBuilder().getBoolAttr(true);
    return success();
  }
  if (succeeded(parser.parseOptionalKeyword(falseKeyword))) {
    attr = parser.getBuilder().getBoolAttr(false);
    return success();
  }
  return parser.emitError(parser.getCurrentLocation())
         << "expected '" << trueKeyword << "' or '" << falseKeyword << "'";
}

void orvane::printKeywordBool(OpAsmPrinter &printer, Operation *, BoolAttr attr,
                              StringRef trueKeyword, StringRef falseKeyword) {
  printer << (attr && attr.getValue() ? trueKeyword : falseKeyword);
}

// An explicit name is written `name "..."`; an explicit absence `unnamed`.
static constexpr StringLiteral kNameKeyword = "name";
static constexpr StringLiteral kUnnamedKeyword = "unnamed";

// The parser reads a result name that starts with a digit as a number.
static bool isNumberedName(StringRef name) {
  return !name.empty() && llvm::isDigit(name.front());
}

ParseResult orvane::parseImplicitSSAName(OpAsmParser &parser,
                                         StringAttr &attr) {
  if (succeeded(parser.parseOptionalKeyword(kNameKeyword))) {
    // A typed name comes in parentheses, clear of the colon that follows.
    if (succeeded(parser.parseOptionalLParen()))
      return failure(parser.parseAttribute(attr) || parser.parseRParen());
    return parser.parseAttribute(attr, parser.getBuilder().getNoneType());
  }
  if (succeeded(parser.parseOptionalKeyword(kUnnamedKeyword)))
    return success();
  StringRef resultName = parser.getResultName(0).first;
  if (!resultName.empty() && !isNumberedName(resultName))
    attr = parser.getBuilder().getStringAttr(resultName);
  return success();
}

void orvane::printImplicitSSAName(OpAsmPrinter &printer, Operation *op,
                                  StringAttr attr) {
  // What the parser will read back as the result name. It differs from the
  // name whenever the printer renamed the result: a clash gives `%x_0`,
  // invalid characters are replaced, an empty name gets a number, and name
  // locations (--mlir-use-nameloc-as-prefix) override the suggestion.
  SmallString<32> printed;
  llvm::raw_svector_ostream os(printed);
  printer.printOperand(op->getResult(0), os);
  StringRef resultName = printed.str().drop_front();
  if (!attr) {
    if (!isNumberedName(resultName))
      printer << ' ' << kUnnamedKeyword;
    return;
  }
  bool typed = !isa<NoneType>(attr.getType());
  if (!typed && attr.getValue() == resultName && !isNumberedName(resultName))
    return;
  printer << ' ' << kNameKeyword << ' ';
  if (typed)
    printer << '(' << attr << ')';
  else
    printer.printAttributeWithoutType(attr);
}
