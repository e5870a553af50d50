//===- Evaluator.h - Circuits on concrete values ----------------*- C++ -*-===//
//
// A plain evaluator of circuits on APInt values, without any solver. It reads
// the source operations, not their `smt` form, so that a counterexample found
// through the solver is confirmed by an independent reading of the circuit.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_CHECK_EVALUATOR_H
#define ORVANE_CHECK_EVALUATOR_H

#include "check/Check.h"
#include "tosmt/Circuit.h"

#include "llvm/ADT/DenseMap.h"

#include <set>

namespace orvane::check {

class Evaluator {
public:
  explicit Evaluator(const tosmt::Circuit &circuit) : circuit(circuit) {}

  /// Computes every value of the circuit from its ports' values, one per port
  /// and of its width (clocks: 1 bit, high is 1). An array port's entry in
  /// `ports` is not read: its contents are the next of `arrays`, which has
  /// one entry per array port in port order.
  void evaluate(llvm::ArrayRef<llvm::APInt> ports,
                llvm::ArrayRef<ArrayContents> arrays = {});

  const llvm::APInt &value(mlir::Value value) const;
  const ArrayContents &array(mlir::Value value) const;
  const ArrayContents &nextArray(unsigned reg) const {
    return array(circuit.registers[reg].next);
  }
  /// The array port whose contents an array value passes on (changed by
  /// writes or not), or -1 (a broadcast).
  int arrayOrigin(mlir::Value value) const {
    return arrayOrigins[arraySlot.find(value)->second];
  }

  /// From now on, notes in `(*words)[j]` the indices of the words that the
  /// evaluations read or write of the contents of array port j, or that an
  /// array comparison found to differ. A comparison that needs every word
  /// that the contents do not list notes `Trace::kEveryOtherWord`.
  void recordWords(std::vector<std::set<uint64_t>> *words) { recorded = words; }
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
  void evaluateArray(mlir::Operation *op);
  void note(int origin, uint64_t index) const {
    if (recorded && origin >= 0)
      (*recorded)[origin].insert(index);
  }

  const tosmt::Circuit &circuit;
  llvm::DenseMap<mlir::Value, llvm::APInt> values;
  /// Arrays: a slot each (values that pass an array on share it), and the
  /// array port whose contents a slot's are, or -1.
  llvm::DenseMap<mlir::Value, unsigned> arraySlot;
  std::vector<ArrayContents> arrayValues;
  std::vector<int> arrayOrigins;
  std::vector<std::set<uint64_t>> *recorded = nullptr;
};

} // namespace orvane::check

#endif // ORVANE_CHECK_EVALUATOR_H
