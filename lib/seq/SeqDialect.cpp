//===- SeqDialect.cpp - The seq dialect -----------------------------------===//
#include "seq/SeqDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::seq;

#include "seq/SeqDialect.cpp.inc"

void SeqDialect::initialize() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "seq/SeqTypes.cpp.inc"
      >();
}

#define GET_TYPEDEF_CLASSES
#include "seq/SeqTypes.cpp.inc"
