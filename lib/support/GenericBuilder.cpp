//===- GenericBuilder.cpp - The generic builders of the operations --------===//
#include "support/GenericBuilder.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/Support/ErrorHandling.h"

using namespace mlir;

void orvane::detail::convertGenericProperties(OperationState &state,
                                              OpaqueProperties properties) {
  // The conversion says which attribute it refused through this callback;
  // the message goes out before the process ends.
  auto emitError = [&] { return mlir::emitError(state.location); };
  std::optional<RegisteredOperationName> info = state.name.getRegisteredInfo();
  if (!info ||
      failed(info->setOpPropertiesFromAttribute(
          state.name, properties,
          state.attributes.getDictionary(state.getContext()), emitError)))
    llvm::report_fatal_error("Property conversion failed.");
}

void orvane::detail::addInferredTypes(
    OperationState &state,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer) {
  SmallVector<Type, 2> types;
  if (failed(infer(types)))
    llvm::report_fatal_error("Failed to infer result type(s).");
  state.addTypes(types);
}
