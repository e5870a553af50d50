//===- Prepared.h - A problem ready for a back end --------------*- C++ -*-===//
//
// Internal to the checker: a problem reduced to its circuits, their step
// functions and, for bounded problems, the clock schedule.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_CHECK_PREPARED_H
#define ORVANE_LIB_CHECK_PREPARED_H

#include "check/Check.h"
#include "monitor/Monitor.h"
#include "tosmt/ToSMT.h"

#include "mlir/IR/OwningOpRef.h"

#include <chrono>

namespace orvane::check::engine {

/// Steps of a bounded problem beyond this are refused before anything is
/// allocated for them.
constexpr unsigned kMaxSteps = 1000000;

/// `verif.bmc`, `verif.formal`, a design: a circuit run over steps.
struct Sequential {
  tosmt::Circuit circuit;
  mlir::func::FuncOp step;
  tosmt::StepLayout layout;
  unsigned steps = 0;
  /// A step is a cycle (designs and formal tests): registers take their next
  /// value after every step and statements on the design clock are checked
  /// at every step.
  bool cycles = false;
  /// A formal test without registers: one evaluation, every statement
  /// checked.
  bool combinational = false;
  /// `clockLevels[k * numClocks + j]`: clock j at step k.
  std::vector<uint8_t> clockLevels;
  /// `latch[k]`: the registers take their next values between k and k+1.
  std::vector<uint8_t> latch;
  /// `constant[i]`: register i keeps its initial value at every step.
  std::vector<uint8_t> constant;
  /// `inCone[i]`: register i can reach a statement once the constant
  /// registers are folded. The others cannot change a verdict: the back ends
  /// leave them out of the queries, and the trace gets their values from the
  /// evaluator.
  std::vector<uint8_t> inCone;

  /// Whether statement `i` is checked at every step rather than at the
  /// edges of its clock.
  bool everyStep(unsigned i) const {
    const tosmt::Statement &s = circuit.statements[i];
    return s.edge == tosmt::Edge::Immediate || combinational ||
           (cycles && s.onDesignClock);
  }
  bool clockLevel(unsigned step, unsigned clock) const {
    return clockLevels[size_t(step) * circuit.numClocks + clock];
  }
};

/// Fills `seq.constant` and `seq.inCone` from the step function.
void reduceRegisters(Sequential &seq);

/// `verif.lec` and `verif.refines`: two circuits on the same inputs.
struct Relation {
  tosmt::Circuit first, second;
  mlir::func::FuncOp firstStep, secondStep;
  tosmt::StepLayout firstLayout, secondLayout;
};

struct Prepared {
  /// Owns the step functions, apart from the input IR.
  mlir::OwningOpRef<mlir::ModuleOp> scratch;
  std::optional<Sequential> sequential;
  std::optional<Relation> relation;
  /// The statements replaced by monitors, which a trace is also judged on.
  monitor::TemporalLowering temporal;
};

/// Reduces `problem`; on failure `error` says why and where.
mlir::FailureOr<Prepared> prepare(const Problem &problem,
                                  const Options &options,
                                  tosmt::CircuitError &error);

/// A deadline for `options.timeoutSeconds`.
struct Deadline {
  std::chrono::steady_clock::time_point end;
  bool limited = false;
  explicit Deadline(double seconds);
  /// Milliseconds left (at least 1), or 0 when none is set.
  unsigned remainingMillis() const;
  bool expired() const;
};

/// The in-process Z3 back end.
Result decideWithZ3(Prepared &prepared, const Problem &problem,
                    const Options &options, const Deadline &deadline);

/// Pipes the SMT-LIB script to `options.solverCommand`.
Result decideWithSolverProgram(Prepared &prepared, const Problem &problem,
                               const Options &options,
                               const Deadline &deadline);

/// The SMT-LIB script of a prepared problem, and the meaning of each of its
/// `check-sat` commands in order.
struct Query {
  enum Kind { Violation, Cover } kind;
  unsigned step;
  /// The cover's index for a Cover query.
  unsigned cover = 0;
};
mlir::LogicalResult buildScript(Prepared &prepared, llvm::raw_ostream &os,
                                std::vector<Query> &queries);

/// Confirms `result.counterexample` on the circuit with the evaluator and
/// adds the statement values to it; false when it does not replay.
bool replay(const Prepared &prepared, Result &result);
/// Sets the values of the registers outside the cone in a sequential trace
/// by running the circuit from the trace's inputs.
void completeTrace(const Sequential &seq, Trace &trace);

} // namespace orvane::check::engine

#endif // ORVANE_LIB_CHECK_PREPARED_H
