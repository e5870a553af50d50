//===- SeqOps.h - Operations of the seq dialect -----------------*- C++ -*-===//
#ifndef ORVANE_SEQ_SEQOPS_H
#define ORVANE_SEQ_SEQOPS_H

#include "seq/SeqDialect.h"
#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include "seq/SeqEnums.h.inc"

#define GET_OP_CLASSES
#include "seq/SeqOps.h.inc"

#endif // ORVANE_SEQ_SEQOPS_H
