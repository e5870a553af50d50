//===- ProblemOps.cpp - Region verifiers of the verification problems ----===//
//
// The region verifiers of verif.bmc, verif.lec, verif.refines and
// verif.simulation. They run after the region traits, so every region holds
// one non-empty block that ends in a verif.yield. Each check walks the block
// arguments and yielded values once, without copying them.
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

// Checks how the regions of the problem operations fit together by comparing block argument types
// with yielded types, position by position. getYield is the shared step from a region to its
// yield; its cast and the calls to front() have no checks of their own, so they count on the
// region traits having passed. Each verifier stops at the first rule that fails, and later checks
// build on the earlier ones. getAsmBlockArgumentNames is separate: it serves the printer, which
// may meet operations that do not verify, so it tests the shape of the region itself.
static YieldOp getYield(Region &region) {
  return cast<YieldOp>(region.front().getTerminator());
}

//===----------------------------------------------------------------------===//
// BoundedModelCheckingOp
//===----------------------------------------------------------------------===//

LogicalResult BoundedModelCheckingOp::verifyRegions() {
  if (getInit().front().getNumArguments() != 0)
    return emitOpError("init region must have no arguments");

  OperandRange initState = getYield(getInit()).getInputs();
  if (!llvm::equal(initState.getTypes(),
                   getYield(getLoop()).getInputs().getTypes()))
    return emitOpError(
        "init and loop regions must yield the same types of values");
  // Comparing with the init types alone is enough, since the loop yield has just been shown to
  // have the same ones. Together the two checks let the loop's yielded values feed its own
  // arguments again.
  if (!llvm::equal(initState.getTypes(), getLoop().front().getArgumentTypes()))
    return emitOpError("loop region arguments must match the types of the "
                       "values yielded by the init and loop regions");

  // The loop yield has the init yield's types by now; only those are checked.
  auto isClock = [](Type type) { return isa<seq::ClockType>(type); };
  // Clocks are counted wherever they stand among the circuit's arguments; the order matters only
  // for the yielded values. A circuit taking (clock, i8, clock) gives 2, so init must yield two
  // clocks before anything else, as in (clock, clock, i32).
  size_t numClocks =
      llvm::count_if(getCircuit().front().getArgumentTypes(), isClock);
  // This has to come before the next check, because take_front requires that at least numClocks
  // values exist.
  if (initState.size() < numClocks)
    return emitOpError("init and loop regions must yield at least as many "
                       "clock values as there are clock arguments to the "
                       "circuit region");
  if (!llvm::all_of(initState.take_front(numClocks).getTypes(), isClock))
    return emitOpError("init and loop regions must yield as many clock values "
                       "as there are clock arguments in the circuit region "
                       "before any other values");

  if (getNumRegs() != 0 && numClocks == 0)
    return emitOpError("num_regs is non-zero, but the circuit region has no "
                       "clock inputs to clock the registers");
  if (getInitialValues().size() != getNumRegs())
    return emitOpError(
        "number of initial values must match the number of registers");
  if (!llvm::all_of(getInitialValues(), llvm::IsaPred<IntegerAttr, UnitAttr>))
    return emitOpError("initial values must be integer or unit attributes");
  return success();
}

//===----------------------------------------------------------------------===//
// LogicEquivalenceCheckingOp and RefinementCheckingOp
//===----------------------------------------------------------------------===//

/// Both circuits take the same inputs and produce outputs of the same types.
static LogicalResult verifyCircuitRelation(Operation *op, Region &first,
                                           Region &second) {
  // llvm::equal compares lengths as well as elements, so a different number of arguments is
  // refused here too, and two empty lists match.
  if (!llvm::equal(first.front().getArgumentTypes(),
                   second.front().getArgumentTypes()))
    return op->emitOpError("block argument types of both regions must match");
  if (!llvm::equal(getYield(first).getInputs().getTypes(),
                   getYield(second).getInputs().getTypes()))
    return op->emitOpError(
        "types of the yielded values of both regions must match");
  return success();
}

LogicalResult LogicEquivalenceCheckingOp::verifyRegions() {
  return verifyCircuitRelation(*this, getFirstCircuit(), getSecondCircuit());
}

LogicalResult RefinementCheckingOp::verifyRegions() {
  return verifyCircuitRelation(*this, getFirstCircuit(), getSecondCircuit());
}

//===----------------------------------------------------------------------===//
// SimulationOp
//===----------------------------------------------------------------------===//

LogicalResult SimulationOp::verifyRegions() {
  Block &body = getRegion().front();
  // The count is settled first because getArgument(0) and getArgument(1) below need both arguments
  // to exist.
  if (body.getNumArguments() != 2)
    return emitOpError("must have two block arguments");
  if (!isa<seq::ClockType>(body.getArgument(0).getType()))
    return emitOpError("block argument #0 must be of type `!seq.clock`");
  if (!body.getArgument(1).getType().isSignlessInteger(1))
    return emitOpError("block argument #1 must be of type `i1`");

  YieldOp yield = getYield(getRegion());
  // From here on errors are emitted on the yield, so that the diagnostic points at the terminator
  // and not at the whole simulation.
  if (yield.getNumOperands() != 2)
    return yield.emitOpError("must have two operands");
  if (!yield.getOperand(0).getType().isSignlessInteger(1))
    return yield.emitOpError("operand #0 must be of type `i1`");
  if (!yield.getOperand(1).getType().isSignlessInteger(1))
    return yield.emitOpError("operand #1 must be of type `i1`");
  return success();
}

void SimulationOp::getAsmBlockArgumentNames(Region &region,
                                            OpAsmSetValueNameFn setNameFn) {
  if (region.empty() || region.front().getNumArguments() != 2)
    return;
  // These are suggestions: the printer adds a suffix where a name is already taken.
  setNameFn(region.front().getArgument(0), "clock");
  setNameFn(region.front().getArgument(1), "init");
}
