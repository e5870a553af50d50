//===- ToSMT.h - Circuits in MLIR's smt dialect -----------------*- C++ -*-===//
//
// A circuit becomes a step function over bit-vectors:
//
//   func.func @step(clocks..., inputs..., symbolics..., registers...)
//       -> (next registers..., statement conditions..., statement clocks...,
//           outputs...)
//
// Each statement yields one condition: for assertions and assumptions "holds
// or not enabled", for covers "enabled and holds". Clocked statements also
// yield their clock, so that a back end can find the edges between steps.
// `i1` is `!smt.bv<1>` like every other width; a clock is a `!smt.bv<1>`;
// an `!hw.array` is an `!smt.array` from bit-vector indices to bit-vector
// elements.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_TOSMT_TOSMT_H
#define ORVANE_TOSMT_TOSMT_H

#include "tosmt/Circuit.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Pass/Pass.h"
#include "mlir/Transforms/DialectConversion.h"

namespace orvane::tosmt {

/// `iN` to `!smt.bv<N>`, `!seq.clock` to `!smt.bv<1>`, `!hw.array<iI, iE>`
/// to `!smt.array<[!smt.bv<I> -> !smt.bv<E>]>`.
void populateCircuitToSMTTypeConversions(mlir::TypeConverter &converter);

/// `hw.constant`, the integer operations of `arith`, the clock operations of
/// `seq` and identity casts, to `smt`.
void populateCircuitToSMTPatterns(const mlir::TypeConverter &converter,
                                  mlir::RewritePatternSet &patterns);

/// Where the results of a step function are.
struct StepLayout {
  unsigned numNext = 0;
  /// Result of statement i's condition.
  llvm::SmallVector<unsigned> condition;
  /// Result of statement i's clock, or -1 for an immediate statement.
  llvm::SmallVector<int> clock;
  /// First output.
  unsigned firstOutput = 0;
};

/// Builds the step function of `circuit` at the builder's insertion point
/// and lowers it to `smt`. Fails (with `error`) only on an operation that the
/// patterns cannot lower. With `annotate`, arguments and results carry the
/// `check.*` attributes that say what they are; a caller that knows the
/// layout leaves them out, which on millions of ports saves an attribute
/// dictionary each.
mlir::FailureOr<mlir::func::FuncOp>
buildStepFunction(const Circuit &circuit, mlir::OpBuilder &builder,
                  mlir::Location loc, llvm::StringRef name, StepLayout &layout,
                  CircuitError &error, bool annotate = true);

#define GEN_PASS_DECL
#include "tosmt/Passes.h.inc"

#define GEN_PASS_REGISTRATION
#include "tosmt/Passes.h.inc"

} // namespace orvane::tosmt

#endif // ORVANE_TOSMT_TOSMT_H
