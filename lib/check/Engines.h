//===- Engines.h - The engines of a sequential problem ----------*- C++ -*-===//
//
// Internal to the checker: bounded model checking and the proof engines run
// on threads of their own over one prepared problem and meet in a Race,
// which holds what each has established so far and stops them all once the
// problem is decided. A proof engine is an entry of the table that
// `proofEngines()` returns; each runs on its own solver and certifies its
// proofs (`certify`) before it posts them.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_CHECK_ENGINES_H
#define ORVANE_LIB_CHECK_ENGINES_H

#include "Prepared.h"

#include "aig/Schedule.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace orvane::check::engine {

/// Whether k-induction (and the every-step engines in general) can decide
/// `seq`: every register takes its next value after every step and every
/// statement is checked at every step. Empty when it can, else why not.
std::string everyStepForm(const Sequential &seq);

/// The properties a sequential problem asks about: target 0 is its
/// assertions together; with --keep-going and several assertions, each
/// assertion alone follows, in statement order; then each cover (in
/// statement order) never being reached.
struct Target {
  /// The cover's statement index, for a cover.
  std::optional<unsigned> cover;
  /// The assertion's statement index, for one assertion alone.
  std::optional<unsigned> assertion;
};

/// Lets a run end without waiting for an engine inside a long solver call
/// that uses nothing of the run: bounded model checking on CaDiCaL, whose
/// simplification rounds do not ask the terminator for seconds at a time.
/// Shared by the run and the engine's thread, which may outlive the run.
struct Straggler {
  std::mutex mutex;
  /// In the solver call, which touches only its own state and `stop`.
  bool solving = false;
  /// The run is over: the thread may touch nothing of it.
  bool left = false;
  std::atomic<bool> stop{false};
};

/// What the engines of one problem share.
class Race {
public:
  Race(const Sequential &seq, const Options &options, bool bounded);

  const Sequential &seq;
  const Options &options;
  /// The run ends at the problem's bound (false for `--prove`).
  const bool bounded;
  const std::vector<Target> &targets() const { return targetList; }

  /// Stopping: engines poll `stopped()` between queries; a query under way
  /// is interrupted through the callback it registered.
  bool stopped() const { return stop.load(std::memory_order_relaxed); }
  /// The flag itself, for an engine that polls it on its own.
  const std::atomic<bool> &stopFlag() const { return stop; }
  /// Set once the process is past its memory limit: the engines that Z3's
  /// own limit does not bound stop at it.
  const std::atomic<bool> &memoryFlag() const { return memoryFull; }
  void memoryExhausted() {
    memoryFull.store(true);
    straggler->stop.store(true);
  }
  /// For the one engine that the run may leave behind in a solver call.
  const std::shared_ptr<Straggler> straggler = std::make_shared<Straggler>();
  /// Held while a proof is certified: two engines that prove the same
  /// target at about the same time (the two latch orders) would otherwise
  /// check it twice at once, each with a solver of its own.
  std::mutex certifying;
  /// The engines' turns on the cores when there are fewer than engines;
  /// null when each has a core. Outlives the run like `straggler`.
  std::shared_ptr<aig::Schedule> schedule;
  /// Where an engine on Z3, which cannot be paused inside a query, may step
  /// back for another between its queries.
  static void takeTurn() {
    if (aig::Schedule::current)
      aig::Schedule::current->yield();
  }
  void requestStop();
  /// Registers an interruption for the lifetime of the returned guard.
  class Interruption {
  public:
    Interruption(Race &race, std::function<void()> interrupt);
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

  private:
    Race &race;
    std::list<std::function<void()>>::iterator at;
  };
  /// Interrupts every registered query (again): a query that began just
  /// after a stop was requested is caught by the next call.
  void interruptAll();

  /// Bounded model checking: steps 0..steps-1 are cleared (every target
  /// checked there), a cover reached, a violation found.
  void stepsCleared(unsigned steps);
  /// Bounded model checking runs (and so may clear more steps).
  void baseRunning(bool running);
  void coverReached(unsigned statement, unsigned step);
  /// A violation at `step` of the assertion statements `statements`.
  void violation(unsigned step, llvm::ArrayRef<unsigned> statements);
  unsigned cleared() const {
    return clearedSteps.load(std::memory_order_relaxed);
  }
  /// Waits until steps 0..steps-1 are cleared; false when target `t` is
  /// settled otherwise first (a violation, another proof) or the race stops.
  bool waitCleared(unsigned steps, unsigned t);
  /// The same, giving up at `until`.
  bool waitCleared(unsigned steps, unsigned t,
                   std::chrono::steady_clock::time_point until);
  /// Target `t` needs no more work from the engines.
  bool open(unsigned t) const;
  /// The assertions are proved together: bounded model checking looks for
  /// covers only, with the assertions as facts.
  bool assertionsSettled() const { return assertionsProved.load(); }
  /// Whether the run waits for target `t` to be decided: on a bounded run
  /// every target; on an unbounded one the assertions (each alone with
  /// --keep-going), and the covers in cover mode.
  bool awaits(unsigned t) const;

  /// A proof engine's certified proof of target `t`, or an internal error.
  void proofFound(unsigned t, Certificate certificate);
  /// A proof engine's counterexample to the assertions, its trace complete
  /// (not necessarily a shortest one): it settles them on an unbounded run,
  /// unless bounded model checking finds one too.
  void counterexampleFound(Result failure);
  void internalError(std::string message);
  /// Something for the report that does not change the verdict.
  void note(std::string text);
  /// A proof engine's progress.
  void progress(llvm::StringRef engine, unsigned depth);
  std::function<void(llvm::StringRef, unsigned)> onProgress;

  /// An engine's thread ended.
  void finished();

  /// The coordinator's view, under the lock.
  struct State {
    std::optional<unsigned> violationStep;
    /// A proof engine's counterexample.
    std::optional<Result> failure;
    std::vector<std::optional<unsigned>> coverStep;
    /// Per statement: an assertion that bounded model checking saw fail.
    std::vector<uint8_t> assertionFailed;
    /// Per target: a certified proof, accepted once the steps it takes as
    /// its base case are cleared.
    std::vector<std::optional<Certificate>> proofs;
    std::vector<uint8_t> accepted;
    std::string internalError;
    std::string note;
    unsigned running = 0;
  };
  /// Waits until something changes or `until` passes, then calls `look`.
  template <typename Look>
  void wait(std::chrono::steady_clock::time_point until, Look look) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_until(lock, until);
    accept();
    look(const_cast<const State &>(state));
  }
  void started() {
    std::lock_guard<std::mutex> lock(mutex);
    ++state.running;
  }

private:
  // Accepts the proofs whose base case is cleared; under the lock.
  void accept();

  std::vector<Target> targetList;
  std::atomic<bool> stop{false}, memoryFull{false}, assertionsProved{false};
  std::atomic<unsigned> clearedSteps{0};
  bool base = false;
  std::vector<std::atomic<uint8_t>> closed;
  mutable std::mutex mutex;
  std::condition_variable changed;
  State state;
  std::mutex interruptMutex;
  std::list<std::function<void()>> interruptions;
};

/// A proof engine of the portfolio.
struct ProofEngine {
  /// "kind", "pdr": the name `--engine`, certificates and progress use.
  llvm::StringRef name;
  /// What the report calls it.
  llvm::StringRef title;
  /// Which choices of `--engine` run it.
  bool (*selected)(EngineChoice choice);
  /// Why the engine cannot decide `seq`; empty when it can.
  std::string (*unsupported)(const Sequential &seq);
  /// Runs until every open target is proved, `race.stopped()`, or the
  /// deadline; posts certified proofs through the race.
  void (*run)(Race &race, const Deadline &deadline);
  /// On a bounded run the engine stops by itself at the bound (k-induction
  /// at k = bound), and the run waits for it. One without a bound of its
  /// own is stopped once bounded model checking and these are done.
  bool boundedBySteps;
  /// The run may end without it while it is in its solver call (see
  /// `Straggler`).
  bool mayBeLeft = false;
  /// On fewer cores than engines: the place in the queue for the cores
  /// (lowest first) and the share of the time.
  unsigned rank = 0;
  double weight = 1;
};

/// The engines that run beside bounded model checking on Z3: the proof
/// engines, and bounded model checking on CaDiCaL (unbounded runs only).
llvm::ArrayRef<ProofEngine> proofEngines();

/// k-induction on Z3, over the same step encoding as bounded model checking.
std::string kInductionUnsupported(const Sequential &seq);
void runKInduction(Race &race, const Deadline &deadline);

/// IC3/PDR on CaDiCaL, over the step function bit-blasted into an
/// and-inverter graph.
std::string pdrUnsupported(const Sequential &seq);
void runPDR(Race &race, const Deadline &deadline);
/// The same with the latches in reverse order: the engine's heuristics
/// follow the order, and each order proves designs the other does not. On a
/// design with arrays this one reads them as free values instead (see
/// `aig::bitBlast`), at any size: its proofs hold of the design and are
/// certified like the others, and a counterexample that does not replay on
/// the design leaves the target to the other engines.
std::string pdrAbstractUnsupported(const Sequential &seq);
void runPDRReversed(Race &race, const Deadline &deadline);
/// Bounded model checking of the assertions on CaDiCaL, over the same
/// graph, on unbounded runs.
void runSATBMC(Race &race, const Deadline &deadline);
/// Random simulation of the assertions on the same graph, on unbounded
/// runs: a cheap finder of deep failures.
void runRandomSimulation(Race &race, const Deadline &deadline);

/// Bounded model checking as a member of a race: it reports its progress to
/// `race`, looks for covers only once the assertions are settled, and stops
/// with the race.
Result runBMC(Sequential &seq, const Options &options, const Deadline &deadline,
              Race &race);

/// Whether some run satisfies every assumption of steps 0..steps-1: the
/// first step K at which none satisfies those of steps 0..K goes to
/// `step`, left empty when one does; fails when the solver could not tell
/// (time, memory).
mlir::LogicalResult firstUnsatisfiableStep(Sequential &seq, unsigned steps,
                                           const Options &options,
                                           const Deadline &deadline,
                                           std::optional<unsigned> &step);

/// Decides a sequential problem with bounded model checking and the proof
/// engines that `options.engine` selects, on threads of their own.
Result decidePortfolio(Prepared &prepared, const Problem &problem,
                       const Options &options, const Deadline &deadline);

/// Checks `certificate` on the unreduced encoding of `seq` (registers free
/// or at their initial values as the circuit says, no register folded or
/// left out) with Z3 reading the SMT-LIB text of the queries. Empty on
/// success; otherwise why it does not check. `inconclusive` is set when the
/// solver gave no answer (time, interruption, memory) rather than a
/// refutation. Within a race the memory limit is the race's; without one,
/// `memoryLimitMB` (0: none).
std::string certify(const Sequential &seq, const Certificate &certificate,
                    const Deadline &deadline, Race *race, bool &inconclusive,
                    unsigned memoryLimitMB = 0);

/// Certifies a proof engine's proof of target `t` and hands it to the race;
/// a proof that does not check is an internal error. False when the engine
/// should stop: the check was cut short or the proof failed it.
bool submitProof(Race &race, unsigned t, Certificate certificate,
                 llvm::StringRef engineTitle, const Deadline &deadline);

} // namespace orvane::check::engine

#endif // ORVANE_LIB_CHECK_ENGINES_H
