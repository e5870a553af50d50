//===- TextReport.cpp - Results as text for people ------------------------===//
//
// Names come from the input: every one is passed through `printable` before
// it reaches a line of the report.
//
//===----------------------------------------------------------------------===//
#include "report/TextReport.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/Format.h"

using namespace llvm;
using namespace orvane::check;

namespace orvane::report {

// Renders check results as plain text: a verdict line for a problem, then indented detail, and a
// closing count over all problems. `printProblem` drives the output and hands counterexamples and
// cover traces to `printTrace`, certificates to `proofSummary` and per-assertion verdicts to
// `printAssertions`. The last relies on `printProblem` having already shown the first failure, so
// their order matters. `Tally` is separate: statuses are added one by one, and `printTally` then
// writes the totals.
std::string printable(StringRef text) {
  std::string out;
  // The unsigned type matters: with a signed `char`, bytes from 0x80 up would be negative, pass
  // the `< 0x20` test and be escaped. As it is, UTF-8 names come through unchanged.
  for (unsigned char c : text) {
    // The escape character is itself doubled, so a real newline (`\0A`) stays distinct from a name
    // that contains those three characters (`\\0A`).
    if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c == 0x7f)
      out += "\\" + llvm::utohexstr(c, /*LowerCase=*/false, /*Width=*/2);
    else
      out += char(c);
  }
  return out;
}

StringRef signalKindName(SignalKind kind) {
  switch (kind) {
  case SignalKind::Input:
    return "input";
  case SignalKind::Register:
    return "register";
  case SignalKind::Clock:
    return "clock";
  case SignalKind::Symbolic:
    return "symbolic";
  case SignalKind::Output:
    return "output";
  case SignalKind::Statement:
    return "statement";
  }
  // There is no `default`, so compilers that check enum switches can warn when a new kind lacks a
  // word here.
  llvm_unreachable("unknown signal kind");
}

namespace {

/// A bit as 0 or 1, a word in hexadecimal (`0x2a`), as engineers read
/// buses.
std::string shownValue(const llvm::APInt &value) {
  // A width of zero also lands here and shows as 0. Wider values carry no leading zeros: 5 in 16
  // bits is `0x5`.
  if (value.getBitWidth() <= 1)
    return value.isZero() ? "0" : "1";
  return "0x" + llvm::toString(value, 16, /*Signed=*/false,
                               /*formatAsCLiteral=*/false,
                               /*UpperCase=*/false);
}

StringRef boundWord(const Problem &problem) {
  return problem.kind == ProblemKind::BMC ? "bound" : "depth";
}

} // namespace

void printTrace(llvm::raw_ostream &os, const Trace &trace) {
  // Symbolic values are fixed for the run: one line before the steps.
  bool anySymbolic = false;
  // `i` indexes both the signal list and each step's values, so the two must keep the same order
  // and length.
  for (auto [i, signal] : llvm::enumerate(trace.signals)) {
    // The check for an empty trace guards the `front()` below.
    if (signal.kind != SignalKind::Symbolic || trace.values.empty())
      continue;
    os << (anySymbolic ? "  " : "  symbolic: ") << printable(signal.name)
       << " = " << shownValue(trace.values.front()[i]);
    anySymbolic = true;
  }
  if (anySymbolic)
    os << "\n";
  // Statement values are left to the waveform: the violated one is named
  // above.
  const SignalKind perStep[] = {SignalKind::Input, SignalKind::Register,
                                SignalKind::Clock, SignalKind::Output};
  // With no signal of these kinds, each step would be a bare `step N:` line, so none is written.
  if (llvm::none_of(trace.signals, [&](const Signal &signal) {
        return llvm::is_contained(perStep, signal.kind);
      }))
    return;
  for (auto [step, values] : llvm::enumerate(trace.values)) {
    os << "  step " << step << ":";
    // Signals are grouped by kind in `perStep` order, not in trace order. Each pass rescans the
    // full list so that `i` still matches `values`.
    for (SignalKind kind : perStep) {
      bool first = true;
      for (auto [i, signal] : llvm::enumerate(trace.signals)) {
        if (signal.kind != kind)
          continue;
        // The first signal of a kind brings the group's heading, so kinds without signals leave no
        // trace: `  step 0:  inputs a=1 b=0x2a  registers q=0`.
        os << (first ? "  " + signalKindName(kind).str() + "s " : " ")
           << printable(signal.name) << "=" << shownValue(values[i]);
        first = false;
      }
    }
    os << "\n";
  }
}

std::string proofSummary(const Certificate &proof) {
  // `k` and `simplePath` are read only for this engine; any other name is reported by its frame
  // and clause count.
  if (proof.engine == "kind")
    return "k-induction, k " + std::to_string(proof.k) +
           (proof.simplePath ? ", simple path" : "");
  return proof.engine + ", frame " + std::to_string(proof.frame) + ", " +
         std::to_string(proof.clauses.size()) + " invariant clauses";
}

namespace {

/// `--keep-going`: each assertion's own verdict, after the problem's first
/// failure, which is shown above them.
void printAssertions(llvm::raw_ostream &os, const Problem &problem,
                     const Result &result) {
  bool firstShown = false;
  for (const AssertionResult &assertion : result.assertions) {
    std::string label = printable(assertion.label);
    switch (assertion.status) {
    case Status::Fail:
      // Skips the one failure `printProblem` has already printed, matched by label and step.
      // `firstShown` limits this to a single entry, so a second assertion with the same label and
      // step is still listed. After a missed cover no violation was printed above, so nothing is
      // skipped.
      if (!firstShown && !result.coverMissed &&
          assertion.label == result.violated && assertion.step == result.step) {
        firstShown = true;
        continue;
      }
      os << "  violated: " << label;
      if (problem.bound)
        os << " at step " << assertion.step
           << (assertion.shortest ? ", a shortest counterexample"
                                  : ", not known to be a shortest one");
      os << "\n";
      printTrace(os, assertion.counterexample);
      break;
    case Status::Proved:
      // A proved assertion must carry its certificate, as it is dereferenced unchecked.
      os << "  assertion " << label << " proved ("
         << proofSummary(*assertion.proof) << ")\n";
      break;
    case Status::Pass:
      // Steps count from 0, so a bound of 20 gives `0..19`. A bound of 0 prints `0..0` rather than
      // subtracting from zero.
      os << "  assertion " << label << " holds in steps 0.."
         << (problem.bound ? problem.bound - 1 : 0) << "\n";
      break;
    default:
      os << "  assertion " << label << " undecided\n";
      break;
    }
  }
}

} // namespace

void printProblem(llvm::raw_ostream &os, const Problem &problem,
                  const Result &result, const ReportOptions &options) {
  // Indexed by the numeric value of `Status`, so the words must stay in the enum's order, and a
  // new status needs its word at the matching position.
  static const char *const words[] = {"PASS", "FAIL", "ERROR", "UNKNOWN",
                                      "PROVED"};
  os << words[static_cast<int>(result.status)] << " " << printable(problem.name)
     << " (" << stringifyProblemKind(problem.kind);
  // A bound of 0 prints neither form.
  if (problem.bound && options.unbounded)
    os << ", unbounded";
  else if (problem.bound)
    os << ", " << boundWord(problem) << " " << problem.bound;
  // A pass that checked nothing says so where the pass is read.
  if (result.nothingToCheck)
    os << "; nothing to check: no assertion";
  if (result.vacuousAt)
    os << "; vacuous: no run satisfies the assumptions beyond step "
       << *result.vacuousAt;
  os << ") " << llvm::format("%.3fs", result.seconds) << "\n";
  if (result.status == Status::Error || result.status == Status::Unknown)
    os << "  " << printable(result.message) << "\n";
  if (result.proof)
    os << "  proof: " << proofSummary(*result.proof) << "\n";
  // A missed cover fails the problem without a violated assertion, so its message stands in for
  // the label, step and trace.
  if (result.status == Status::Fail && result.coverMissed)
    os << "  " << printable(result.message) << "\n";
  else if (result.status == Status::Fail) {
    os << "  violated: " << printable(result.violated);
    if (problem.bound)
      os << " at step " << result.step
         << (result.shortest ? ", a shortest counterexample"
                             : ", not known to be a shortest one");
    os << "\n";
    printTrace(os, result.counterexample);
  }
  printAssertions(os, problem, result);
  if (!result.note.empty())
    os << "  note: " << result.note << "\n";
  for (const CoverResult &cover : result.covers) {
    os << "  cover " << printable(cover.label);
    // The order of these cases decides the wording. A proof is tested before the `Unknown` status,
    // so a cover proved unreachable keeps that verdict even when the run stopped early. Zero
    // searched steps is tested before the general count, and plain `unreachable` remains only when
    // no count was recorded.
    if (cover.reached) {
      os << " reached at step " << cover.step << "\n";
      printTrace(os, cover.trace);
    } else if (cover.proof)
      os << " unreachable (proved: " << proofSummary(*cover.proof) << ")\n";
    else if (result.status == Status::Unknown)
      // The search stopped early: not reached is not unreachable.
      os << " not reached before the time limit\n";
    else if (cover.searched && *cover.searched == 0)
      // Another engine ended the run before any step was searched.
      os << " not searched before the run ended\n";
    else if (cover.searched)
      os << " not reached in " << *cover.searched << " steps\n";
    else
      os << " unreachable\n";
  }
}

void Tally::add(Status status) {
  switch (status) {
  // A proof counts as a pass too, so `5 passed (2 proved)` means five in total, not seven.
  case Status::Proved:
    ++proved;
    ++passed;
    break;
  case Status::Pass:
    ++passed;
    break;
  case Status::Fail:
    ++failed;
    break;
  case Status::Error:
    ++errors;
    break;
  case Status::Unknown:
    ++unknown;
    break;
  }
}

void printTally(raw_ostream &os, const Tally &tally) {
  // Passed and failed are printed even when zero; the other counts appear only when they are not.
  os << tally.passed << " passed";
  if (tally.proved)
    os << " (" << tally.proved << " proved)";
  os << ", " << tally.failed << " failed";
  if (tally.errors)
    os << ", " << tally.errors << " errors";
  if (tally.unknown)
    os << ", " << tally.unknown << " unknown";
  os << "\n";
}

} // namespace orvane::report
