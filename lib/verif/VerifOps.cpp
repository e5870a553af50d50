//===- VerifOps.cpp - Generated operation definitions ---------------------===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/OpImplementation.h"
#include "support/CustomDirectives.h"
#include "support/GenericBuilder.h"
#include "support/OpPrinting.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

#define ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID(OP)                             \
  MLIR_DEFINE_EXPLICIT_TYPE_ID(                                                \
      ::orvane::verif::detail::OP##GenericAdaptorBase::Properties)
ORVANE_VERIF_OPS_WITH_PROPERTIES(ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID)
#undef ORVANE_VERIF_DEFINE_PROPERTIES_TYPE_ID

#include "verif/VerifEnums.cpp.inc"
#include "verif/VerifInterfaces.cpp.inc"

#define GET_OP_CLASSES
#include "verif/VerifOps.cpp.inc"
