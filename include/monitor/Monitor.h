//===- Monitor.h - Temporal statements as monitors --------------*- C++ -*-===//
//
// Each statement on an `ltl` sequence or property is replaced by a monitor:
// `seq.compreg` registers on the design clock that track the pending attempts
// of the property, and an immediate statement on an `i1` that says whether
// one of them has failed (for a cover: whether a match has ended). Every
// engine of the checker then decides temporal statements as it decides any
// other, and their counterexamples replay on the same circuit; the
// SystemVerilog export writes the same monitor as plain registers and
// immediate statements. Nothing here needs a solver.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_MONITOR_MONITOR_H
#define ORVANE_MONITOR_MONITOR_H

#include "tosmt/Circuit.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"

#include <string>
#include <vector>

namespace orvane::monitor {

/// The longest wait of an `ltl.delay` (D+L) and the most repetitions of an
/// `ltl.repeat` (N+M) a monitor takes: beyond, a monitor of that many
/// registers is refused.
constexpr unsigned kMaxTemporalSpan = 256;

/// A statement that was replaced by a monitor, kept so that a trace can be
/// judged against the property itself rather than against its monitor.
struct TemporalStatement {
  /// As the circuit names the statement: its label, or its location.
  std::string label;
  tosmt::StatementKind kind;
  /// The property, with its clock taken off, in a function of
  /// `TemporalLowering::trees` whose arguments stand for `atoms`.
  mlir::Value property;
  /// The enable, one of those arguments, or null.
  mlir::Value enable;
  /// The booleans of the design the property reads, in argument order.
  llvm::SmallVector<mlir::Value> atoms;
};

struct TemporalLowering {
  /// Owns copies of the properties, apart from the design.
  mlir::OwningOpRef<mlir::ModuleOp> trees;
  std::vector<TemporalStatement> statements;
};

/// Whether `body` holds a statement whose property is a temporal sequence or
/// property (other than `ltl.boolean_constant`).
bool hasTemporalStatements(mlir::Block &body);

/// Replaces every temporal statement of `body`, a design or formal body, by
/// its monitor on `designClock` (a `!seq.clock`; a hidden symbolic clock is
/// made when it is null). The new statement keeps the label and location of
/// the one it replaces; the monitor's values are named after the label
/// (`<label>_state` for its registers; `monitor_…` without a label). Rewrites
/// in place: run it on a copy. The monitor is built of `arith`, `func`, `hw`
/// and `seq` operations, whose dialects must be loaded. On failure `error`
/// names the operation at fault.
mlir::FailureOr<TemporalLowering>
lowerTemporalStatements(mlir::Block &body, mlir::Value designClock,
                        tosmt::CircuitError &error);

/// A `verif.bmc` circuit takes no temporal statement yet; an unclocked one
/// would have no cycles at all.
mlir::LogicalResult refuseTemporalStatements(mlir::Block &body,
                                             tosmt::CircuitError &error);

} // namespace orvane::monitor

#endif // ORVANE_MONITOR_MONITOR_H
