//===- HWOps.h - Types and operations of the hw dialect ---------*- C++ -*-===//
#ifndef ORVANE_HW_HWOPS_H
#define ORVANE_HW_HWOPS_H

#include "hw/HWDialect.h"
#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/RegionKindInterface.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#define GET_TYPEDEF_CLASSES
#include "hw/HWTypes.h.inc"

#define GET_OP_CLASSES
#include "hw/HWOps.h.inc"

namespace orvane::hw {

/// True when `type` is a `BaseTy`, or a type alias whose inner type is one,
/// following aliases of aliases to the end.
template <typename BaseTy> bool type_isa(mlir::Type type) {
  while (auto alias = llvm::dyn_cast<TypeAliasType>(type))
    type = alias.getInnerType();
  return llvm::isa<BaseTy>(type);
}

} // namespace orvane::hw

#endif // ORVANE_HW_HWOPS_H
