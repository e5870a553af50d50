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

// The raw text at the parser's position is looked at, not a token: the
// parser converts a literal as it reads it.
ParseResult orvane::refuseUnfitLiteral(OpAsmParser &parser) {
  SMLoc at = parser.getCurrentLocation();
  // The buffer ends in a NUL, at which each scan below stops.
  const char *p = at.getPointer();
  if (!p)
    return success();
  auto blanks = [&] {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
      ++p;
  };
  if (*p == '-')
    ++p;
  bool hex = p[0] == '0' && p[1] == 'x';
  if (hex)
    p += 2;
  auto digit = [&](char c) {
    return hex ? llvm::isHexDigit(c) : llvm::isDigit(c);
  };
  if (!digit(*p))
    return success();
  while (*p == '0' && digit(p[1]))
    ++p;
  const char *first = p;
  while (digit(*p))
    ++p;
  uint64_t digits = p - first;
  if (*p == '.' || llvm::isAlpha(*p) || *p == '_')
    return success(); // not an integer
  blanks();
  uint64_t width = 64;
  if (*p == ':') {
    ++p;
    blanks();
    if (*p == 's' || *p == 'u')
      ++p;
    if (*p != 'i' || !llvm::isDigit(p[1]))
      return success();
    ++p;
    width = 0;
    while (llvm::isDigit(*p) && width <= (uint64_t(1) << 32))
      width = width * 10 + unsigned(*p++ - '0');
    if (llvm::isAlnum(*p) || *p == '_' || *p == '.')
      return success();
  }
  // The least a literal of these digits needs (a hex digit 4 bits, a
  // decimal one more than 3.32), against the type's bits and a sign bit.
  uint64_t atLeast =
      hex ? 4 * (digits - 1) + 1 : (digits - 1) * 3321 / 1000 + 1;
  if (atLeast <= width + 1)
    return success();
  return parser.emitError(at) << "integer literal of " << digits
                              << (hex ? " hex" : "") << " digits does not fit"
                              << " in " << width << " bits";
}

ParseResult orvane::parseFittingInteger(OpAsmParser &parser,
                                        IntegerAttr &value) {
  if (refuseUnfitLiteral(parser))
    return failure();
  return parser.parseCustomAttributeWithFallback(value, Type{});
}

void orvane::printFittingInteger(OpAsmPrinter &printer, Operation *,
                                 IntegerAttr value) {
  printer.printStrippedAttrOrType(value);
}
