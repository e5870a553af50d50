//===- ProblemOps.cpp - Verification problems and their terminator ---===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane::verif;

//===----------------------------------------------------------------------===//
// SimulationOp
//===----------------------------------------------------------------------===//

void SimulationOp::getAsmBlockArgumentNames(Region &region,
                                            OpAsmSetValueNameFn setNameFn) {
  if (region.empty() || region.front().getNumArguments() != 2)
    return;
  setNameFn(region.front().getArgument(0), "clock");
  setNameFn(region.front().getArgument(1), "init");
}
