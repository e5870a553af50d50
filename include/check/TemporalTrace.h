//===- TemporalTrace.h - Temporal properties on finite traces ---*- C++ -*-===//
//
// The meaning of `ltl` sequences and properties, evaluated directly on a
// finite trace of boolean values: matches as sets of end cycles, failures as
// the least cycle at which no continuation of the trace could save an
// attempt. It shares nothing with the monitors, so that each checks the
// other.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_CHECK_TEMPORALTRACE_H
#define ORVANE_CHECK_TEMPORALTRACE_H

#include "mlir/IR/Value.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <optional>

namespace orvane::check {

/// The value of an `i1` the property reads at a cycle of the trace.
using BooleanTrace = llvm::function_ref<bool(mlir::Value, unsigned cycle)>;

/// The least cycle below `length` at which an attempt of `property` (an
/// `i1`, sequence or property, an outer `ltl.clock` ignored) started at a
/// cycle where `enable` is 1 (every cycle when it is null) has failed; none
/// when no attempt fails within the trace. `ltl.eventually` never fails on a
/// finite trace.
std::optional<unsigned> firstFailure(mlir::Value property, mlir::Value enable,
                                     unsigned length, BooleanTrace trace);

/// The least cycle below `length` at which a match of `sequence` started at
/// an enabled cycle ends: where a cover of it is reached.
std::optional<unsigned> firstMatch(mlir::Value sequence, mlir::Value enable,
                                   unsigned length, BooleanTrace trace);

} // namespace orvane::check

#endif // ORVANE_CHECK_TEMPORALTRACE_H
