//===- LTLDialect.h - The ltl dialect ---------------------------*- C++ -*-===//
#ifndef ORVANE_LTL_LTLDIALECT_H
#define ORVANE_LTL_LTLDIALECT_H

#include "mlir/IR/Dialect.h"

#include "ltl/LTLDialect.h.inc"

#endif // ORVANE_LTL_LTLDIALECT_H
