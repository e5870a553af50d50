//===- OpPrinting.h - Printing helpers for generated printers ---*- C++ -*-===//
//
// Internal to the dialect libraries: the build rewrites the printers that
// ODS generates to call this (cmake/PatchGeneratedOps.cmake).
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

} // namespace orvane

#endif // ORVANE_SUPPORT_OPPRINTING_H
