//===- VerifOps.h - Operations of the verif dialect -------------*- C++ -*-===//
//
// Everything public of the verif dialect: the dialect, the clock-edge
// enumeration and attribute, the RequireLike interface and the operations.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_VERIF_VERIFOPS_H
#define ORVANE_VERIF_VERIFOPS_H

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/RegionKindInterface.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include "verif/VerifEnums.h.inc"
#include "verif/VerifInterfaces.h.inc"

#define GET_OP_CLASSES
#include "verif/VerifOps.h.inc"

/// The operations whose inherent attributes live in a properties structure.
/// Each structure gets an explicit type identity owned by the library, so
/// that every shared object that links it agrees on the identity.
#define ORVANE_VERIF_OPS_WITH_PROPERTIES(X)                                    \
  X(AssertOp)                                                                  \
  X(AssumeOp)                                                                  \
  X(BoundedModelCheckingOp)                                                    \
  X(ClockedAssertOp)                                                           \
  X(ClockedAssumeOp)                                                           \
  X(ClockedCoverOp)                                                            \
  X(CoverOp)                                                                   \
  X(EnsureOp)                                                                  \
  X(FormalOp)                                                                  \
  X(FormatVerilogStringOp)                                                     \
  X(HasBeenResetOp)                                                            \
  X(RequireOp)                                                                 \
  X(SimulationOp)                                                              \
  X(SymbolicValueOp)

#define ORVANE_VERIF_DECLARE_PROPERTIES_TYPE_ID(OP)                            \
  MLIR_DECLARE_EXPLICIT_TYPE_ID(                                               \
      ::orvane::verif::detail::OP##GenericAdaptorBase::Properties)
ORVANE_VERIF_OPS_WITH_PROPERTIES(ORVANE_VERIF_DECLARE_PROPERTIES_TYPE_ID)
#undef ORVANE_VERIF_DECLARE_PROPERTIES_TYPE_ID

#endif // ORVANE_VERIF_VERIFOPS_H
