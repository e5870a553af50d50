//===- Evaluator.h - Circuits on concrete values ----------------*- C++ -*-===//
//
// A plain evaluator of circuits on APInt values, without any solver. It reads
// the source operations, not their `smt` form, so that a counterexample found
// through the solver is confirmed by an independent reading of the circuit.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_CHECK_EVALUATOR_H
#define ORVANE_CHECK_EVALUATOR_H

#include "tosmt/Circuit.h"

#include "llvm/ADT/DenseMap.h"

namespace orvane::check {

class Evaluator {
public:
  explicit Evaluator(const tosmt::Circuit &circuit) : circuit(circuit) {}

  /// Computes every value of the circuit from its ports' values, one per port
  /// and of its width (clocks: 1 bit, high is 1).
  void evaluate(llvm::ArrayRef<llvm::APInt> ports);

  const llvm::APInt &value(mlir::Value value) const;
  /// A statement's condition: an assertion or assumption holds or is not
  /// enabled; a cover is enabled and holds.
  bool condition(unsigned statement) const;
  /// The level of a clocked statement's clock.
  bool clock(unsigned statement) const;
  const llvm::APInt &next(unsigned reg) const {
    return value(circuit.registers[reg].next);
  }
  const llvm::APInt &output(unsigned i) const {
    return value(circuit.outputs[i]);
  }

private:
  const tosmt::Circuit &circuit;
  llvm::DenseMap<mlir::Value, llvm::APInt> values;
};

} // namespace orvane::check

#endif // ORVANE_CHECK_EVALUATOR_H
