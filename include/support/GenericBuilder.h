//===- GenericBuilder.h - The generic builders of the operations -*- C++
//-*-===//
//
// The builders from result types, operands and named attributes that every
// operation of our dialects declares in ODS (support/GenericBuilders.td)
// instead of taking the ones ODS generates.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_SUPPORT_GENERICBUILDER_H
#define ORVANE_SUPPORT_GENERICBUILDER_H

#include "mlir/IR/Builders.h"
#include "mlir/IR/OperationSupport.h"

namespace orvane {
namespace detail {
/// Converts the attributes of `state` into `properties`. On an attribute of
/// the wrong class it reports why at the state's location, then ends the
/// process with "Property conversion failed.".
void convertGenericProperties(mlir::OperationState &state,
                              mlir::OpaqueProperties properties);

/// Appends the result types that `infer` gives for `state`, or ends the
/// process when they cannot be inferred.
void addInferredTypes(
    mlir::OperationState &state,
    llvm::function_ref<mlir::LogicalResult(llvm::SmallVectorImpl<mlir::Type> &)>
        infer);
} // namespace detail

/// Fills `state` for an `OpT` from everything that makes an operation, as
/// the generic textual form gives it. Inherent attributes go into the
/// operation's properties.
template <typename OpT>
void buildGeneric(mlir::OperationState &state, mlir::TypeRange resultTypes,
                  mlir::ValueRange operands,
                  llvm::ArrayRef<mlir::NamedAttribute> attributes,
                  unsigned numRegions) {
  state.addOperands(operands);
  state.addAttributes(attributes);
  for (unsigned i = 0; i != numRegions; ++i)
    (void)state.addRegion();
  state.addTypes(resultTypes);
  if constexpr (OpT::hasProperties()) {
    if (!attributes.empty())
      detail::convertGenericProperties(
          state, &state.getOrAddProperties<typename OpT::Properties>());
  }
}

/// Like buildGeneric, with the result types inferred by `OpT`.
template <typename OpT>
void buildGenericInferred(mlir::OpBuilder &builder, mlir::OperationState &state,
                          mlir::ValueRange operands,
                          llvm::ArrayRef<mlir::NamedAttribute> attributes,
                          unsigned numRegions) {
  buildGeneric<OpT>(state, mlir::TypeRange(), operands, attributes, numRegions);
  detail::addInferredTypes(
      state, [&](llvm::SmallVectorImpl<mlir::Type> &types) {
        return OpT::inferReturnTypes(
            builder.getContext(), state.location, operands,
            state.attributes.getDictionary(builder.getContext()),
            state.getRawProperties(), state.regions, types);
      });
}

} // namespace orvane

#endif // ORVANE_SUPPORT_GENERICBUILDER_H
