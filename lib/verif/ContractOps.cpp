//===- ContractOps.cpp - Contracts and their statements ---===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;
