//===- MiscOps.cpp - The fold of has_been_reset ---------------------------===//
#include "verif/VerifOps.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

//===----------------------------------------------------------------------===//
// HasBeenResetOp
//===----------------------------------------------------------------------===//

OpFoldResult HasBeenResetOp::fold(FoldAdaptor adaptor) {
  // A reset that never changes never fires, whatever its value.
  if (adaptor.getReset())
    return BoolAttr::get(getContext(), false);
  // A synchronous reset needs clock edges, which a constant clock never has.
  // The flag may come from the generic builder without `async` (it would not
  // verify); it is then unknown whether the reset depends on the clock.
  BoolAttr async = getAsyncAttr();
  if (async && !async.getValue() && adaptor.getClock())
    return BoolAttr::get(getContext(), false);
  return {};
}
