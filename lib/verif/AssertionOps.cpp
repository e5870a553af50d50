//===- AssertionOps.cpp - Assertions and their canonicalization patterns
//---===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;
