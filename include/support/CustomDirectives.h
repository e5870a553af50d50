//===- CustomDirectives.h - Shared custom assembly directives ---*- C++ -*-===//
//
// Directives shared by operations of several dialects, for use in
// `custom<...>` elements of declarative assembly formats.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_SUPPORT_CUSTOMDIRECTIVES_H
#define ORVANE_SUPPORT_CUSTOMDIRECTIVES_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/OpImplementation.h"

namespace orvane {

/// Parses one of two bare keywords into a boolean attribute: true after
/// `trueKeyword`, false after `falseKeyword`.
mlir::ParseResult parseKeywordBool(mlir::OpAsmParser &parser,
                                   mlir::BoolAttr &attr,
                                   llvm::StringRef trueKeyword,
                                   llvm::StringRef falseKeyword);

/// Prints `trueKeyword` when `attr` is true and `falseKeyword` otherwise.
void printKeywordBool(mlir::OpAsmPrinter &printer, mlir::Operation *op,
                      mlir::BoolAttr attr, llvm::StringRef trueKeyword,
                      llvm::StringRef falseKeyword);

/// Parses the name of an operation whose single result is named after it:
/// `name "..."` gives that name, `unnamed` gives none, and otherwise the
/// result's SSA name is the name unless it is a number (`%0`). `attr` stays
/// null when there is no name.
mlir::ParseResult parseImplicitSSAName(mlir::OpAsmParser &parser,
                                       mlir::StringAttr &attr);

/// Prints `attr` (which may be null) so that `parseImplicitSSAName` reads the
/// same attribute back. Nothing is printed when the result's printed SSA name
/// already tells it; otherwise a leading blank and `name "..."` or `unnamed`.
void printImplicitSSAName(mlir::OpAsmPrinter &printer, mlir::Operation *op,
                          mlir::StringAttr attr);

/// Refuses, before it is converted, an integer literal at the parser's
/// position whose digits are too many for its type: `V : iN` (`siN`, `uiN`),
/// or `V` alone, which the parser reads as an i64. Converting a literal of
/// thousands of digits takes the parser minutes, and one that cannot fit is
/// refused after that anyway. Anything else, a literal that may fit
/// included, is left to the parser.
mlir::ParseResult refuseUnfitLiteral(mlir::OpAsmParser &parser);

/// A typed integer attribute, `V : iN` (or `true`, `false`), its literal
/// refused before it is converted when it cannot fit.
mlir::ParseResult parseFittingInteger(mlir::OpAsmParser &parser,
                                      mlir::IntegerAttr &value);
void printFittingInteger(mlir::OpAsmPrinter &printer, mlir::Operation *op,
                         mlir::IntegerAttr value);

} // namespace orvane

#endif // ORVANE_SUPPORT_CUSTOMDIRECTIVES_H
