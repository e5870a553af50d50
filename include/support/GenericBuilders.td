#ifndef ORVANE_SUPPORT_GENERICBUILDERS_TD
#define ORVANE_SUPPORT_GENERICBUILDERS_TD

include "mlir/IR/OpBase.td"

// The generic builders of an operation with `numRegions` regions: from
// result types, operands and named attributes, and, when `inferred` is set,
// from operands and named attributes with the result types inferred. An
// operation that declares them gets none from ODS, whose own hand the
// property conversion a null diagnostic callback; these report a refused
// attribute at the operation's location before they stop.
class Orvane_GenericBuilders<int numRegions, bit inferred> {
  list<OpBuilder> builders = !listconcat([
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes,
                   "::mlir::ValueRange":$operands,
                   CArg<"::llvm::ArrayRef<::mlir::NamedAttribute>", "{}">
                     :$attributes), [{
      ::orvane::buildGeneric<ConcreteOpType>($_state, resultTypes, operands,
                                             attributes, }] # numRegions # [{);
    }]>], !if(inferred, [
    OpBuilder<(ins "::mlir::ValueRange":$operands,
                   CArg<"::llvm::ArrayRef<::mlir::NamedAttribute>", "{}">
                     :$attributes), [{
      ::orvane::buildGenericInferred<ConcreteOpType>(
          $_builder, $_state, operands, attributes, }] # numRegions # [{);
    }]>], []));
}

// The base of the operations of a dialect: the generic builders, then the
// operation's own `opBuilders`. `inferredGenericBuilder` asks for the
// builder that infers the result types (operations that infer them).
class Orvane_Op<Dialect dialect, string mnemonic, list<Trait> traits = []> :
    Op<dialect, mnemonic, traits> {
  list<OpBuilder> opBuilders = [];
  bit inferredGenericBuilder = 0;
  let builders = !listconcat(
      Orvane_GenericBuilders<!size(regions), inferredGenericBuilder>.builders,
      opBuilders);
}

#endif // ORVANE_SUPPORT_GENERICBUILDERS_TD
