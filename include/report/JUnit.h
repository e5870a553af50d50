//===- JUnit.h - Results as a JUnit XML report ------------------*- C++ -*-===//
//
// CI servers read test results as JUnit XML: suites of test cases, each
// passed, failed (`<failure>`) or in error (`<error>`), with its time. Here
// a suite is a task or an input file, a case one problem.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_JUNIT_H
#define ORVANE_REPORT_JUNIT_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::check {
struct Problem;
struct Result;
} // namespace orvane::check

namespace orvane::report {

struct JUnitCase {
  std::string name;
  /// As in the JSON report: `proved`, `pass`, `fail`, `error`, `unknown`.
  std::string status;
  /// For a failure: the violated statement's label or location, and the
  /// failing step.
  std::string violated;
  std::optional<unsigned> step;
  /// For an error or unknown: the reason; for a failure, when set, what
  /// failed in place of the violated statement.
  std::string message;
  double seconds = 0;
};

struct JUnitSuite {
  std::string name;
  std::vector<JUnitCase> cases;
  /// The suite's own time; the sum of its cases' when negative.
  double seconds = -1;
};

/// The case of a decided problem.
JUnitCase junitCase(const check::Problem &problem, const check::Result &result);

/// Writes the report: `fail` as a `<failure>` naming the violated statement
/// and step, `error` as an `<error>`, `unknown` as an `<error
/// type="unknown">` with the reason; `proved` and `pass` as plain cases.
/// Every name and message is escaped, control characters included.
void writeJUnit(llvm::raw_ostream &os, llvm::ArrayRef<JUnitSuite> suites);

/// `writeJUnit` into the file at `path`; on failure `error` says why.
bool writeJUnitFile(llvm::StringRef path, llvm::ArrayRef<JUnitSuite> suites,
                    std::string &error);

} // namespace orvane::report

#endif // ORVANE_REPORT_JUNIT_H
