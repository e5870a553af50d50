//===- JSONReport.cpp - Results as JSON for programs ----------------------===//
#include "report/JSONReport.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FormatVariadic.h"

using namespace llvm;
using namespace orvane::check;

namespace orvane::report {

// Converts check results into the JSON that other programs read. writeJSONReport prints the
// document around problem objects that problemToJSON builds, one per problem. Traces are reached
// from three places, the problem's own counterexample, its failed assertions and its covers, and
// all go through traceToJSON, which hands every signal value to jsonValue. Keys depend on the
// status and on which optional results are present, so a reader has to treat most of them as
// optional.
llvm::json::Value jsonValue(const llvm::APInt &value) {
  // Active bits leave out leading zeros, so a 128-bit signal holding 5 is still the number 5. 2^64
  // needs 65 bits and becomes the string "18446744073709551616", so readers must accept both
  // forms.
  if (value.getActiveBits() <= 64)
    return value.getZExtValue();
  return llvm::toString(value, 10, /*Signed=*/false);
}

llvm::json::Object traceToJSON(const Trace &trace) {
  llvm::json::Array signals, steps;
  for (const Signal &signal : trace.signals)
    signals.push_back(llvm::json::Object{{"name", signal.name},
                                         {"kind", signalKindName(signal.kind)},
                                         {"width", signal.width}});
  // Values carry no signal name: a reader can match them to `signals` only by position, so both
  // loops must keep the stored order.
  for (const auto &values : trace.values) {
    llvm::json::Array step;
    for (const llvm::APInt &value : values)
      step.push_back(jsonValue(value));
    steps.push_back(std::move(step));
  }
  return llvm::json::Object{{"signals", std::move(signals)},
                            {"steps", std::move(steps)}};
}

namespace {

/// `--keep-going`: per assertion its label, status and, for a failure, its
/// step and counterexample; for a proof, the engine.
llvm::json::Array assertionsToJSON(const Problem &problem,
                                   const Result &result) {
  llvm::json::Array entries;
  for (const AssertionResult &assertion : result.assertions) {
    llvm::json::Object entry{{"label", assertion.label},
                             {"status", stringifyStatus(assertion.status)}};
    if (assertion.status == Status::Fail) {
      entry["step"] = assertion.step;
      if (problem.bound)
        entry["shortest"] = assertion.shortest;
      entry["counterexample"] = traceToJSON(assertion.counterexample);
    }
    if (assertion.proof)
      entry["engine"] = assertion.proof->engine;
    entries.push_back(std::move(entry));
  }
  return entries;
}

} // namespace

// `covers` is written even when empty, while `assertions` appears only when there are some.
llvm::json::Object problemToJSON(const Problem &problem, const Result &result,
                                 const ReportOptions &options) {
  llvm::json::Object object{
      {"name", problem.name},
      {"kind", stringifyProblemKind(problem.kind)},
      {"status", stringifyStatus(result.status)},
      {"bound", problem.bound},
      {"seconds", result.seconds},
  };
  if (options.unbounded && problem.bound)
    object["unbounded"] = true;
  if (result.proof) {
    object["engine"] = result.proof->engine;
    // Only the engine named "kind" reports `k` and `simple_path`; any other proof is described by
    // its frame and its number of invariant clauses.
    if (result.proof->engine == "kind") {
      object["k"] = result.proof->k;
      object["simple_path"] = result.proof->simplePath;
    } else {
      object["frame"] = result.proof->frame;
      object["invariant_clauses"] = result.proof->clauses.size();
    }
  }
  // The test is for presence, not for the number, so a cleared value of 0 is still written.
  if (result.cleared && result.status == Status::Unknown)
    object["cleared"] = *result.cleared;
  // Both parts share one key: a note "x" on an empty problem reads "nothing to check; x".
  if (result.nothingToCheck)
    object["note"] =
        "nothing to check" + (result.note.empty() ? "" : "; " + result.note);
  else if (!result.note.empty())
    object["note"] = result.note;
  if (result.vacuousAt) {
    object["vacuous"] = true;
    object["vacuous_step"] = *result.vacuousAt;
  }
  if (result.status == Status::Fail) {
    object["step"] = result.step;
    object["violated"] = result.violated;
    if (problem.bound)
      object["shortest"] = result.shortest;
    // A missed cover fails without a counterexample to show; the message written below explains it
    // instead.
    if (!result.coverMissed)
      object["counterexample"] = traceToJSON(result.counterexample);
  }
  if (result.status == Status::Error || result.status == Status::Unknown ||
      result.coverMissed)
    object["message"] = result.message;
  if (!result.assertions.empty())
    object["assertions"] = assertionsToJSON(problem, result);
  llvm::json::Array covers;
  for (const CoverResult &cover : result.covers) {
    llvm::json::Object entry{{"label", cover.label},
                             {"reached", cover.reached}};
    entry["status"] = coverStatus(cover, result.status);
    if (cover.reached)
      entry["step"] = cover.step;
    // This depends on the trace having steps, not on `reached`, so no empty trace is written.
    if (!cover.trace.values.empty())
      entry["trace"] = traceToJSON(cover.trace);
    if (cover.proof)
      entry["proved"] = true;
    if (cover.searched)
      entry["searched"] = *cover.searched;
    covers.push_back(std::move(entry));
  }
  object["covers"] = std::move(covers);
  return object;
}

// A null `error` leaves the key out. Within an error, an unknown file or line is written as null
// rather than dropped, so both keys can be relied on.
void writeJSONReport(raw_ostream &os, json::Array problems,
                     const ReportError *error) {
  json::Object document{{"problems", std::move(problems)}};
  if (error)
    document["error"] =
        json::Object{{"message", error->message},
                     {"file", error->file.empty() ? json::Value(nullptr)
                                                  : json::Value(error->file)},
                     {"line", error->line ? json::Value(*error->line)
                                          : json::Value(nullptr)}};
  os << formatv("{0:2}\n", json::Value(std::move(document)));
}

} // namespace orvane::report
