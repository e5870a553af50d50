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

static constexpr StringLiteral kNameKeyword = "name";

ParseResult orvane::parseImplicitSSAName(OpAsmParser &parser,
                                         StringAttr &attr) {
  if (succeeded(parser.parseOptionalKeyword(kNameKeyword))) {
    std::string name;
    if (parser.parseString(&name))
      return failure();
    attr = parser.getBuilder().getStringAttr(name);
    return success();
  }
  // A numbered result (`%0`) carries no name.
  StringRef resultName = parser.getResultName(0).first;
  if (!resultName.empty() && !llvm::isDigit(resultName.front()))
    attr = parser.getBuilder().getStringAttr(resultName);
  return success();
}

void orvane::printImplicitSSAName(OpAsmPrinter &printer, Operation *op,
                                  StringAttr attr) {
  if (!attr)
    return;
  StringRef name = attr.getValue();
  // The printer may have renamed the result (a clash gives `%x_0`, invalid
  // characters are replaced); the name is implicit only if it survived.
  if (op->getNumResults() == 1 && !name.empty() &&
      !llvm::isDigit(name.front())) {
    SmallString<32> printed;
    llvm::raw_svector_ostream os(printed);
    printer.printOperand(op->getResult(0), os);
    if (printed.size() == name.size() + 1 && printed.str().drop_front() == name)
      return;
  }
  printer << ' ' << kNameKeyword << ' ';
  printer.printString(name);
}
