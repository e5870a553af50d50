//===- OpPrinting.h - Helpers of generated printers, parsers ----*- C++ -*-===//
//
// Internal to the dialect libraries: the build rewrites the printers and
// parsers that ODS generates to call this (cmake/PatchGeneratedOps.cmake).
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_SUPPORT_OPPRINTING_H
#define ORVANE_SUPPORT_OPPRINTING_H

#include "mlir/IR/OpImplementation.h"

namespace orvane {

/// Prints the attribute dictionary of `op` without the `elided` names, as
/// the declarative assembly formats do. When every inherent attribute is
/// elided, only the discardable attributes are looked at, so no dictionary
/// of all attributes is built for the printer to leave out again.
void printOpAttrDict(mlir::OpAsmPrinter &printer, mlir::Operation *op,
                     llvm::ArrayRef<llvm::StringRef> elided,
                     bool withKeyword = false);

/// Refuses an attribute of the parsed dictionary `attrs` that the custom
/// form already gave by its keyword or position, as `given` tells for an
/// inherent attribute's name: the dictionary would silently replace it.
/// Reports the error at `loc`, the dictionary's position.
mlir::ParseResult
refuseRepeatedInherentAttrs(mlir::OpAsmParser &parser, llvm::SMLoc loc,
                            const mlir::NamedAttrList &attrs,
                            llvm::function_ref<bool(llvm::StringRef)> given);

} // namespace orvane

#endif // ORVANE_SUPPORT_OPPRINTING_H
