//===- TextReport.h - Results as text for people ----------------*- C++ -*-===//
//
// The report a person reads on a terminal: one verdict line per problem,
// what failed where with the counterexample's steps, how a proof was found,
// what became of each cover, and a closing line of counts.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_TEXTREPORT_H
#define ORVANE_REPORT_TEXTREPORT_H

#include "check/Check.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

namespace orvane::report {

/// How the problems were run, where it changes what their results mean.
struct ReportOptions {
  /// No bound was set (`--prove`): a bounded problem's bound did not limit
  /// the search.
  bool unbounded = false;
};

/// `text` on one line of a report or in an SMT-LIB comment: names come from
/// the input, so a backslash is doubled and a line break or control
/// character is written `\HH`, never raw.
std::string printable(llvm::StringRef text);

/// "input", "register", "clock", "symbolic", "output" or "statement".
llvm::StringRef signalKindName(check::SignalKind kind);

/// How a proof was found: `k-induction, k 3, simple path`, or the engine,
/// frame and size of its invariant.
std::string proofSummary(const check::Certificate &proof);

/// The steps of a counterexample, a line each, symbolic values once before
/// them.
void printTrace(llvm::raw_ostream &os, const check::Trace &trace);

/// The verdict of one problem, with its counterexample, proof and covers.
void printProblem(llvm::raw_ostream &os, const check::Problem &problem,
                  const check::Result &result, const ReportOptions &options);

/// Verdicts counted as they come in, for the closing line.
struct Tally {
  unsigned proved = 0, passed = 0, failed = 0, errors = 0, unknown = 0;
  void add(check::Status status);
};

/// `3 passed (1 proved), 1 failed, 1 errors, 1 unknown`: counts that are
/// zero are left out, except passed and failed.
void printTally(llvm::raw_ostream &os, const Tally &tally);

} // namespace orvane::report

#endif // ORVANE_REPORT_TEXTREPORT_H
