//===- Check.h - Deciding verification problems -----------------*- C++ -*-===//
//
// The checker's interface: the problems of a file, and the decision of one.
// `orvane-check` is a thin shell over it; hosts may call it directly.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_CHECK_CHECK_H
#define ORVANE_CHECK_CHECK_H

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Support/LLVM.h"
#include "llvm/ADT/APInt.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::check {

enum class ProblemKind { BMC, LEC, Refines, Formal, Module };

/// "bmc", "lec", "refines", "formal" or "module".
llvm::StringRef stringifyProblemKind(ProblemKind kind);

/// One problem of a file.
struct Problem {
  mlir::Operation *op = nullptr;
  ProblemKind kind = ProblemKind::BMC;
  /// The symbol name, or `file:line:col` of the operation.
  std::string name;
  /// Steps of a `verif.bmc`, cycles of a sequential `verif.formal` or of a
  /// module; 0 for a combinational problem.
  unsigned bound = 0;
};

enum class Status {
  Pass,
  Fail,
  Error,
  Unknown,
  /// A sequential problem whose assertions hold at every step, not only
  /// within its bound; it is also a pass of that bound.
  Proved
};

/// "pass", "fail", "error", "unknown" or "proved".
llvm::StringRef stringifyStatus(Status status);

/// The engines that decide sequential problems (`--engine`).
enum class EngineChoice {
  /// Bounded model checking and the proof engines at once.
  Auto,
  /// Bounded model checking alone: shortest counterexamples, no proofs.
  BMC,
  /// k-induction, with bounded model checking as its base case.
  KInduction,
  /// IC3/PDR, with bounded model checking for shortest counterexamples and
  /// reached covers.
  PDR
};

enum class SignalKind {
  /// Fresh at every step.
  Input,
  /// State: the value a register holds at the step.
  Register,
  /// A clock's level at the step (width 1).
  Clock,
  /// Fixed for the whole run (a `verif.symbolic_value`).
  Symbolic,
  /// A value a circuit yields (the outputs of `verif.lec` and
  /// `verif.refines`, named `first.N` and `second.N`).
  Output,
  /// A statement's condition at the step (width 1): for an assertion or an
  /// assumption 1 when it holds or is not checked there, for a cover 1 when
  /// it is reached there. Named after the statement's label or location.
  Statement,
};

/// A signal of a counterexample, named after the source where it can be.
struct Signal {
  std::string name;
  unsigned width = 1;
  SignalKind kind = SignalKind::Input;
  /// An array's index bits (its `width` is an element's); 0 for a
  /// bit-vector. While a trace is read and replayed the signal is the whole
  /// array (see `Trace::arrays`); a reported trace shows it as its words,
  /// each a signal with the array's index width and `arrayIndex` set.
  unsigned indexWidth = 0;
  /// A word of an array: its index, or `Trace::kEveryOtherWord`.
  std::optional<uint64_t> arrayIndex = std::nullopt;
};

/// The contents of an array: `words` at their indices, `fill` at every other
/// index.
struct ArrayContents {
  llvm::APInt fill;
  std::map<uint64_t, llvm::APInt> words;

  const llvm::APInt &at(uint64_t index) const {
    auto it = words.find(index);
    return it == words.end() ? fill : it->second;
  }
  /// The same element at every index of `indexWidth` bits.
  bool sameAs(const ArrayContents &other, unsigned indexWidth) const;
};

/// A counterexample: `values[k][i]` is signal `i` at step `k`, of the
/// signal's width. Combinational problems have one step.
struct Trace {
  std::vector<Signal> signals;
  std::vector<std::vector<llvm::APInt>> values;
  /// `arrays[k][j]`: the j-th array signal (in signal order) at step k; its
  /// entry in `values` is a zero element. Once the trace is replayed the
  /// arrays are shown as the words the run reads or writes, each a signal
  /// `name[index]` (`name[*]` for all the words no signal shows, where the
  /// run compares them as a whole), and these are empty.
  std::vector<std::vector<ArrayContents>> arrays;
  /// Set by the replay: for each array signal, the indices of the words to
  /// show, in order; `kEveryOtherWord` stands for `name[*]`.
  std::vector<std::vector<uint64_t>> arrayWords;
  static constexpr uint64_t kEveryOtherWord = ~uint64_t(0);
};

/// Replaces the array signals of a replayed trace by the words it shows.
void showArrayWords(Trace &trace);

/// Why a property holds at every step, in a form that is checked again on
/// its own before it is believed (`checkCertificate`). Registers are named
/// by their position among the circuit's registers.
struct Certificate {
  /// "kind" (k-induction) or "pdr".
  std::string engine;
  /// The property: the problem's assertions together, or this cover (its
  /// position among the circuit's statements) never reached.
  std::optional<unsigned> cover;
  /// Or this assertion alone (its position among the circuit's
  /// statements) never violated.
  std::optional<unsigned> assertion;
  /// k-induction: no violation at steps 0..k-1 from the initial states, and
  /// none at step k after any k steps without one (the assumptions holding
  /// at steps 0..k).
  unsigned k = 0;
  /// The step case only considers runs whose states differ pairwise over
  /// `pathRegisters`.
  bool simplePath = false;
  std::vector<unsigned> pathRegisters;
  /// Registers that hold one value at every step, which the proof relies
  /// on (the check confirms that they do).
  std::vector<std::pair<unsigned, llvm::APInt>> constants;
  /// PDR: an inductive invariant, a conjunction of clauses over register
  /// bits, and the frame at which it was found. A literal of a formal test
  /// may name a bit of a symbolic value (`reg` its position among them),
  /// which keeps its value for the whole run. A literal on an array
  /// (`array` set) names bit `bit` of its element at index `word`.
  struct Literal {
    unsigned reg = 0, bit = 0;
    bool value = false;
    bool symbolic = false;
    bool array = false;
    uint64_t word = 0;
  };
  std::vector<std::vector<Literal>> clauses;
  unsigned frame = 0;
  /// The circuit's register names, in order, so that a certificate reads
  /// (and is matched to its design) by name.
  std::vector<std::string> registerNames;
};

struct CoverResult {
  /// The cover's label, or its location.
  std::string label;
  bool reached = false;
  /// The earliest step at which it is reached, when it is.
  unsigned step = 0;
  /// Set when the cover is shown unreachable at every step.
  std::optional<Certificate> proof = std::nullopt;
  /// Set when the search stopped before the bound (a proof of the
  /// assertions, or an unbounded run, ended it): the steps it covered.
  std::optional<unsigned> searched = std::nullopt;
  /// Cover mode: a shortest run to the step where it is reached, replayed
  /// on the circuit before it is returned.
  Trace trace = {};
};

/// What a cover came to: "reached", "unreachable" (proved, or not reached
/// in every step of the bound), "not_reached" (not within the steps
/// searched when the search stopped early, or no step searched) or
/// "undecided" (the run ended by its time or memory limit, or an
/// interrupt, before it was reached).
llvm::StringRef coverStatus(const CoverResult &cover, Status problem);

/// `--keep-going`: one assertion's own verdict.
struct AssertionResult {
  /// Its label, or its location.
  std::string label;
  /// Fail, Pass (within the bound), Proved, or Unknown.
  Status status = Status::Unknown;
  /// Fail: the last step of its own shortest counterexample, replayed.
  unsigned step = 0;
  bool shortest = false;
  Trace counterexample = {};
  /// Proved: how, checked again before it was returned.
  std::optional<Certificate> proof = std::nullopt;
};

struct Result {
  Status status = Status::Error;
  /// Why the problem could not be decided (Error, Unknown), with the
  /// location of the operation at fault where there is one.
  std::string message;
  /// The failing step (Fail): the last step of the shortest counterexample.
  unsigned step = 0;
  /// The violated statement: its label, or its location (Fail).
  std::string violated;
  /// Replayed on the circuit before it is returned (Fail).
  Trace counterexample;
  std::vector<CoverResult> covers;
  double seconds = 0;
  /// Proved: how, checked again before it was returned.
  std::optional<Certificate> proof;
  /// Fail: the counterexample is a shortest one (bounded model checking
  /// found it).
  bool shortest = false;
  /// The steps from 0 at which bounded model checking ruled out every
  /// violation, where the proof engines ran beside it.
  std::optional<unsigned> cleared;
  /// What the engines add to the verdict, for the report (an engine that
  /// does not apply, a failure beyond the bound).
  std::string note;
  /// Pass or Proved with no assertion and no cover: nothing was checked.
  bool nothingToCheck = false;
  /// Pass or Proved vacuously: no run satisfies every assumption of steps
  /// 0..K, K this first such step (within the steps checked: the bound, or
  /// for a proof those bounded model checking cleared, at least one).
  std::optional<unsigned> vacuousAt;
  /// Steps 0..N-1 through which an engine saw a run that satisfies every
  /// assumption (0: none seen), so that vacuity needs no search of its own.
  unsigned satisfiedSteps = 0;
  /// `--keep-going`: every assertion, in statement order, each failing one
  /// with its own shortest counterexample; the first failure is also the
  /// problem's (`step`, `violated`, `counterexample`).
  std::vector<AssertionResult> assertions;
  /// Cover mode: the problem fails (or is unknown) because of a cover not
  /// reached (or undecided); `violated` names the first such cover when no
  /// assertion failed.
  bool coverMissed = false;
};

struct Options {
  /// `--module NAME`: check this `hw.module` as a design.
  std::string module;
  /// `--depth N`: cycles of a design.
  unsigned depth = 20;
  /// Per problem; 0 for none. A problem that runs out of time is Unknown.
  double timeoutSeconds = 0;
  /// Megabytes the solver may take; 0 for no limit. In-process, it bounds
  /// all of Z3 at once, and a problem that runs out is Unknown; a solver
  /// program gets it as its address space.
  unsigned memoryLimitMB = 0;
  /// An SMT-LIB solver program to pipe each query to (`--solver CMD`); empty
  /// decides in-process with Z3.
  std::string solverCommand;
  /// Called as a bounded problem advances (step, bound); may be empty.
  std::function<void(unsigned, unsigned)> progress;
  /// `--engine`.
  EngineChoice engine = EngineChoice::Auto;
  /// `--cores`: the cores one problem's engines share. With fewer cores than
  /// engines they take turns on them, the strongest first; 0 runs every
  /// engine on a thread of its own at once.
  unsigned cores = 0;
  /// The bit-level engines replace the latches that ternary simulation
  /// shows constant by their values (off only to measure what it brings).
  bool reduceLatches = true;
  /// `--prove`: no bound; the engines run until a sequential problem is
  /// proved or fails, or the time runs out.
  bool prove = false;
  /// Called as a proof engine advances: its name ("kind", "pdr") and its
  /// depth (k, or the frame); may be empty.
  std::function<void(llvm::StringRef, unsigned)> proofProgress;
  /// For tests of the certificate check: changes what an engine found
  /// before it is checked. Empty in normal use.
  std::function<void(Certificate &)> alterCertificate;
  /// For tests of stopping: called by bounded model checking once a check
  /// for a violation has answered sat, before its model is read, with
  /// whether the run has been stopped since. Empty in normal use.
  std::function<void(llvm::function_ref<bool()> stopped)> violationAnswered;
  /// `--cover`: every cover must be reached, each with its own shortest
  /// trace; one not reached within the bound, or proved unreachable, fails
  /// the problem, one left undecided makes it unknown.
  bool cover = false;
  /// `--keep-going`: every failing assertion gets its own shortest
  /// counterexample, and the others are still decided, each on its own.
  bool keepGoing = false;
  /// Names values after the source where the caller knows more than the IR
  /// (the parser's record of SSA names, say); may be empty, and an empty
  /// answer falls back to name locations, symbolic value names, argN/regN.
  std::function<std::string(mlir::Value)> valueName;
};

/// The problems of `module` in file order, or with `options.module` the named
/// design alone. Fails, with a diagnostic, only when the named design is
/// missing; a malformed problem is reported by `decide` as an error.
mlir::FailureOr<std::vector<Problem>> collectProblems(mlir::ModuleOp module,
                                                      const Options &options);

/// The solvers the checker decides with and their versions, for a tool's
/// `--version` ("Z3 4.8.12, CaDiCaL sc2021").
std::string engineVersions();

/// Decides one problem. Problems of one context may be decided on different
/// threads at once: each decision has its own solver context and leaves the
/// input IR untouched.
Result decide(const Problem &problem, const Options &options);

/// Checks `certificate` for `problem` again, on the problem's encoding
/// before any reduction, with Z3 reading SMT-LIB text (a solver path of its
/// own), within `options.timeoutSeconds` and `options.memoryLimitMB`. Fails
/// with the reason in `why`; `undecided` is set when the check was cut short
/// (time, memory) rather than the certificate refuted.
mlir::LogicalResult checkCertificate(const Problem &problem,
                                     const Options &options,
                                     const Certificate &certificate,
                                     std::string &why,
                                     bool *undecided = nullptr);

/// Whether a run may prove `problem`'s assertions at every step, so that a
/// certificate of them is due: a sequential problem in every-step form with
/// at least one assertion.
bool hasProvableAssertions(const Problem &problem, const Options &options);

/// The readable form of a certificate: a block of lines naming the problem,
/// the property, the engine's evidence and the registers.
void printCertificate(llvm::raw_ostream &os, llvm::StringRef problemName,
                      const Certificate &certificate);

/// Reads the blocks `printCertificate` writes: the problem name and the
/// certificate of each. Names are written escaped (a control byte or a
/// space at either end as `\XX`, a backslash that would read as the start of
/// one as `\\`), so that any name reads back. Fails with a line number and
/// reason in `error`.
mlir::FailureOr<std::vector<std::pair<std::string, Certificate>>>
parseCertificates(llvm::StringRef text, std::string &error);

/// `text` quoted for a message: at most its first `limit` bytes, a
/// backslash, control or non-ASCII byte as `\XX`, and how long it was when
/// it is cut.
std::string quoteExcerpt(llvm::StringRef text, size_t limit = 64);

/// Writes the SMT-LIB script that decides `problem` (all steps of a bounded
/// problem), through MLIR's SMT-LIB exporter.
mlir::LogicalResult emitSMTLIB(const Problem &problem, const Options &options,
                               llvm::raw_ostream &os);

} // namespace orvane::check

#endif // ORVANE_CHECK_CHECK_H
