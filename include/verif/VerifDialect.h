//===- VerifDialect.h - The verif dialect -----------------------*- C++ -*-===//
#ifndef ORVANE_VERIF_VERIFDIALECT_H
#define ORVANE_VERIF_VERIFDIALECT_H

#include "mlir/IR/Dialect.h"

#include "verif/VerifDialect.h.inc"

#endif // ORVANE_VERIF_VERIFDIALECT_H
