//===- JSONReport.h - Results as JSON for programs --------------*- C++ -*-===//
//
// One JSON document per run, `{"problems": [...]}`, each problem an object
// with its verdict, counterexample (values as numbers, or decimal strings
// beyond 64 bits), proof and covers.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_JSONREPORT_H
#define ORVANE_REPORT_JSONREPORT_H

#include "report/TextReport.h"

#include "llvm/Support/JSON.h"

#include <optional>
#include <string>

namespace orvane::report {

/// The object of one decided problem.
llvm::json::Object problemToJSON(const check::Problem &problem,
                                 const check::Result &result,
                                 const ReportOptions &options);

/// A trace: `{"signals": [{"name", "kind", "width"}], "steps": [[...]]}`.
llvm::json::Object traceToJSON(const check::Trace &trace);

/// A value of a counterexample: a number up to 64 bits, else its decimal
/// digits as a string, which JSON readers do not round.
llvm::json::Value jsonValue(const llvm::APInt &value);

/// What stopped a run, or a file of it that could not be written.
struct ReportError {
  std::string message;
  /// The file at fault and the line in it, when known.
  std::string file;
  std::optional<unsigned> line;
};

/// Writes the run's document, indented: `{"problems": [...]}`, and with
/// `error`, `"error": {"message": ..., "file": ..., "line": ...}` (`file`
/// and `line` null when not known).
void writeJSONReport(llvm::raw_ostream &os, llvm::json::Array problems,
                     const ReportError *error = nullptr);

} // namespace orvane::report

#endif // ORVANE_REPORT_JSONREPORT_H
