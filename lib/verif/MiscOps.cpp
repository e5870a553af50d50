//===- MiscOps.cpp - Reset tracking and formatted printing ---===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;
