//===- Prepared.h - A problem ready for a back end --------------*- C++ -*-===//
//
// Internal to the checker: a problem reduced to its circuits, their step
// functions and, for bounded problems, the clock schedule.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_CHECK_PREPARED_H
#define ORVANE_LIB_CHECK_PREPARED_H

#include "check/Check.h"
#include "check/Evaluator.h"
#include "monitor/Monitor.h"
#include "tosmt/ToSMT.h"

#include "mlir/IR/OwningOpRef.h"

#include <chrono>
#include <memory>

namespace orvane::check::engine {

/// Steps of a bounded problem beyond this are refused before anything is
/// allocated for them.
constexpr unsigned kMaxSteps = 1000000;

/// The clock levels of a `verif.bmc`, from its `init` and `loop` regions,
/// which take no inputs. They are computed as the steps are visited and
/// never stored for the whole bound, which over thousands of clocks and a
/// million steps would not fit in memory. Every user visits the steps in
/// order; going back starts again from `init`.
class ClockSchedule {
public:
  ClockSchedule(tosmt::Circuit init, tosmt::Circuit loop)
      : init(std::move(init)), loop(std::move(loop)) {}
  bool level(unsigned step, unsigned clock) const {
    seek(step);
    return state[clock].getBoolValue();
  }
  /// Whether the first clock rises between `step` and `step + 1`: the
  /// registers then take their next values.
  bool rises(unsigned step) const {
    seek(step);
    return !state[0].getBoolValue() && next[0].getBoolValue();
  }

private:
  /// Leaves the state of `step` in `state` and the one after in `next`.
  void seek(unsigned step) const;

  tosmt::Circuit init, loop;
  mutable std::optional<Evaluator> loopEvaluator;
  mutable unsigned at = 0;
  mutable llvm::SmallVector<llvm::APInt> state, next;
};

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
  /// `clockLevels[k * numClocks + j]`: clock j at step k, unless `schedule`
  /// has them.
  std::vector<uint8_t> clockLevels;
  /// `latch[k]`: the registers take their next values between k and k+1,
  /// unless `schedule` says when.
  std::vector<uint8_t> latch;
  /// The clocks of a `verif.bmc` that has any.
  std::unique_ptr<ClockSchedule> schedule;
  /// `constant[i]`: register i keeps its initial value at every step.
  std::vector<uint8_t> constant;
  /// `inCone[i]`: register i can reach a statement once the constant
  /// registers are folded. The others cannot change a verdict: the back ends
  /// leave them out of the queries, and the trace gets their values from the
  /// evaluator.
  std::vector<uint8_t> inCone;
  /// `inputInCone[i]`: input i (port `numClocks + i`) is read by a statement
  /// or by the next value of a register in the cone. The others cannot
  /// change a verdict either: the engines give them no variable (a trace
  /// shows them at zero, one of their values).
  std::vector<uint8_t> inputInCone;
  /// Whether input i needs a variable (every input does until the cone is
  /// known).
  bool readsInput(unsigned i) const {
    return inputInCone.empty() || inputInCone[i];
  }

  /// Whether statement `i` is checked at every step rather than at the
  /// edges of its clock.
  bool everyStep(unsigned i) const {
    const tosmt::Statement &s = circuit.statements[i];
    return s.edge == tosmt::Edge::Immediate || combinational ||
           (cycles && s.onDesignClock);
  }
  bool clockLevel(unsigned step, unsigned clock) const {
    return schedule ? schedule->level(step, clock)
                    : clockLevels[size_t(step) * circuit.numClocks + clock];
  }
  bool latches(unsigned step) const {
    return schedule ? schedule->rises(step) : latch[step];
  }
};

/// A deadline for `options.timeoutSeconds`.
struct Deadline {
  std::chrono::steady_clock::time_point end;
  bool limited = false;
  explicit Deadline(double seconds);
  /// Milliseconds left (at least 1), or 0 when none is set.
  unsigned remainingMillis() const;
  bool expired() const;
  /// `end`, when there is one.
  std::optional<std::chrono::steady_clock::time_point> point() const {
    return limited ? std::optional(end) : std::nullopt;
  }
};

/// Fills `seq.constant`, `seq.inCone` and `seq.inputInCone` from the step
/// function. Past the deadline it stops and keeps every register and input,
/// which is never wrong.
void reduceRegisters(Sequential &seq, const Deadline &deadline);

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
                                  const Deadline &deadline,
                                  tosmt::CircuitError &error);

/// Sets Z3's memory limit, which is one for the whole process; 0 leaves it
/// as it is.
void limitSolverMemory(unsigned megabytes);
/// Frees solver state on a thread of its own, after the answer: Z3 can take
/// far longer to free a large context than it took to decide with it.
void disposeLater(std::shared_ptr<void> state);

/// The in-process Z3 back end.
Result decideWithZ3(Prepared &prepared, const Problem &problem,
                    const Options &options, const Deadline &deadline);

/// The program of a `--solver` command, as the user named it.
std::string solverName(llvm::StringRef command);

/// Pipes the SMT-LIB script to `options.solverCommand`.
Result decideWithSolverProgram(Prepared &prepared, const Problem &problem,
                               const Options &options,
                               const Deadline &deadline);

/// The meaning of a `check-sat` command of a script.
struct Query {
  enum Kind { Violation, Cover } kind;
  unsigned step;
  /// The cover's statement index for a Cover query.
  unsigned cover = 0;
};
/// Writes the SMT-LIB script of a prepared problem step by step, and the
/// meaning of each of its `check-sat` commands in order. Fails when MLIR's
/// exporter does, or when the deadline passes (the script is then cut).
mlir::LogicalResult buildScript(Prepared &prepared, llvm::raw_ostream &os,
                                std::vector<Query> &queries,
                                const Deadline &deadline);

/// Confirms `result.counterexample` on the circuit with the evaluator and
/// adds the statement values to it; false when it does not replay.
bool replay(const Prepared &prepared, Result &result);
/// Confirms the traces beside the counterexample: each reached cover's and,
/// with --keep-going, each failing assertion's, adding the statement values
/// to them. Empty when they all replay; otherwise which one does not.
std::string replayTraces(const Prepared &prepared, Result &result);
/// Confirms that the steps of `trace` are a run of the circuit, from its
/// initial registers, with every assumption kept, that reaches cover
/// statement `cover` at its last step.
bool replayCover(const Sequential &seq, const Trace &trace, unsigned cover);
/// Sets the values of the registers outside the cone in a sequential trace
/// by running the circuit from the trace's inputs.
void completeTrace(const Sequential &seq, Trace &trace);
/// Names a trace's signals after the circuit's ports, in their order.
void addPortSignals(Trace &trace, const tosmt::Circuit &circuit);

} // namespace orvane::check::engine

#endif // ORVANE_LIB_CHECK_PREPARED_H
