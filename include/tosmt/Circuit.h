//===- Circuit.h - The circuit of a verification problem --------*- C++ -*-===//
//
// A circuit is a block of combinational operations between ports (clocks,
// inputs, symbolic values, register state) and results (register next values,
// statements, outputs). Every problem kind is described this way, so that the
// lowering to `smt`, the solver back ends and the evaluator share one view.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_TOSMT_CIRCUIT_H
#define ORVANE_TOSMT_CIRCUIT_H

#include "mlir/IR/Block.h"
#include "mlir/IR/Operation.h"
#include "mlir/Support/LLVM.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::tosmt {

/// Widths beyond this are refused: nothing real needs them and the solver and
/// the evaluator would allocate for them.
constexpr unsigned kMaxWidth = 1u << 16;

enum class PortKind { Clock, Input, Symbolic, Register };

struct Port {
  /// A block argument, a `verif.symbolic_value` or a `seq.compreg` result.
  mlir::Value value;
  PortKind kind;
  std::string name;
  /// Bits; 1 for a clock; an array's element bits.
  unsigned width;
  /// Added by the checker (see lowerClockSources): left out of traces.
  bool hidden = false;
  /// An array's index bits (`!hw.array`); 0 for a bit-vector. Every back end
  /// that only takes bit-vectors must look at it.
  unsigned indexWidth = 0;

  bool isArray() const { return indexWidth != 0; }
};

enum class StatementKind { Assert, Assume, Cover };
enum class Edge { Immediate, Pos, Neg, Both };

struct Statement {
  mlir::Operation *op;
  StatementKind kind;
  Edge edge;
  /// An `i1`, or null when the property is `ltl.boolean_constant`.
  mlir::Value property;
  bool constantProperty = true;
  /// `i1` or null.
  mlir::Value enable;
  /// `i1` or null (immediate statements).
  mlir::Value clock;
  /// In a design, the statement samples on the design's clock: it is checked
  /// at every cycle rather than at the edges of a data signal.
  bool onDesignClock = false;
  /// The label, or the location.
  std::string label;
  /// Added by the checker: left out of traces and reports.
  bool hidden = false;
};

struct Register {
  mlir::Value next;
  std::optional<llvm::APInt> initial;
};

/// The shapes of blocks that hold circuits.
enum class CircuitForm {
  /// `verif.bmc` circuit: clock, input and (last) register arguments; the
  /// yield ends in the registers' next values.
  BMC,
  /// `verif.bmc` init or loop, `verif.lec`/`verif.refines` regions: inputs
  /// as arguments, outputs yielded, no statements.
  Function,
  /// `verif.formal` body: symbolic values, `seq.compreg` registers.
  Formal,
  /// `hw.module` body: one clock and inputs as arguments, registers.
  Module,
};

struct Circuit {
  mlir::Block *block = nullptr;
  CircuitForm form = CircuitForm::Function;
  /// Clocks, inputs, symbolic values and registers, in this order.
  llvm::SmallVector<Port> ports;
  unsigned numClocks = 0, numInputs = 0, numSymbolics = 0;
  /// One per register port, in order.
  llvm::SmallVector<Register> registers;
  llvm::SmallVector<Statement> statements;
  llvm::SmallVector<mlir::Value> outputs;
  /// The operations that compute values, each after all it reads (graph
  /// regions are sorted; registers break cycles).
  std::vector<mlir::Operation *> order;
  /// The clock of a design's registers (Formal, Module), or null.
  mlir::Value designClock;
  /// Some port or value is an array.
  bool hasArrays = false;

  unsigned numRegisters() const { return registers.size(); }
  unsigned firstRegisterPort() const {
    return numClocks + numInputs + numSymbolics;
  }
};

/// What is wrong with a circuit, and where.
struct CircuitError {
  mlir::Location loc;
  std::string message;
};

/// Extracts the circuit of `block`. `numRegisters` counts the trailing
/// register arguments of a BMC circuit; `initialValues` are their initial
/// values (`unit` entries leave a register free). On failure `error` says
/// why; nothing is emitted, so that this may run on several threads.
mlir::FailureOr<Circuit> extractCircuit(mlir::Block &block, CircuitForm form,
                                        CircuitError &error,
                                        unsigned numRegisters = 0,
                                        mlir::ArrayAttr initialValues = {});

/// Marks what the checker adds to a copy of a design: left out of traces.
inline constexpr llvm::StringLiteral kHiddenAttrName = "orvane.hidden";
/// Marks a `verif.symbolic_value` that takes a fresh value at every cycle,
/// like an input.
inline constexpr llvm::StringLiteral kFreshAttrName = "orvane.fresh";

/// A clock followed back through `seq.from_clock`, `seq.to_clock` and
/// `seq.clock_inv`.
struct ClockRoot {
  mlir::Value value;
  /// An odd number of inversions on the way.
  bool inverted = false;
};
ClockRoot findClockRoot(mlir::Value clock);

/// The design clock of a design or formal body: its `!seq.clock` argument or
/// `verif.symbolic_value`; null when there is none, an error when there are
/// two.
mlir::FailureOr<mlir::Value>
findDesignClock(mlir::Block &body, CircuitForm form, CircuitError &error);

/// Checks the clocks of a design or formal body: registers on the inverted
/// design clock, gated clocks and registers whose clock depends on their own
/// value are errors. Registers on a constant clock or on a data signal need
/// a rewrite onto the design clock (see ClockSources.cpp): the result says
/// whether one is needed, and with `rewrite` it is done in place, so run it
/// on a copy.
mlir::FailureOr<bool> lowerClockSources(mlir::Block &body, CircuitForm form,
                                        CircuitError &error, bool rewrite);

/// `file:line:col` of a location, or its printed form.
std::string formatLocation(mlir::Location loc);

} // namespace orvane::tosmt

#endif // ORVANE_TOSMT_CIRCUIT_H
