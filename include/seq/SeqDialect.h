//===- SeqDialect.h - The seq dialect and its clock type --------*- C++ -*-===//
#ifndef ORVANE_SEQ_SEQDIALECT_H
#define ORVANE_SEQ_SEQDIALECT_H

#include "mlir/IR/Dialect.h"
#include "mlir/IR/Types.h"

#include "seq/SeqDialect.h.inc"

#define GET_TYPEDEF_CLASSES
#include "seq/SeqTypes.h.inc"

#endif // ORVANE_SEQ_SEQDIALECT_H
