//===- LTLOps.h - Types, enums and operations of ltl ------------*- C++ -*-===//
#ifndef ORVANE_LTL_LTLOPS_H
#define ORVANE_LTL_LTLOPS_H

#include "ltl/LTLDialect.h"
#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include "ltl/LTLEnums.h.inc"

#define GET_TYPEDEF_CLASSES
#include "ltl/LTLTypes.h.inc"

#define GET_OP_CLASSES
#include "ltl/LTLOps.h.inc"

#endif // ORVANE_LTL_LTLOPS_H
