//===- Engines.h - SAT-based model checking on an AIG -----------*- C++ -*-===//
//
// Safety checking of an AIG (see AIG.h for what a run is) on the CaDiCaL SAT
// solver:
//
//  - `runPDR`: IC3/PDR. Either an inductive invariant (Safe), a shortest-or-
//    not counterexample (Unsafe), or Unknown when stopped.
//  - `runBMC`: bounded model checking, unrolled incrementally step by step;
//    the counterexample it finds is a shortest one.
//  - `checkInvariant`: an independent check, on a fresh solver, that clauses
//    over the latches form an inductive invariant that excludes every bad
//    state.
//
// The property is that no bad literal is ever true: with several bad
// literals the engines decide their disjunction. Both engines reduce the AIG
// to its cone of influence first; their results are over the AIG given.
//
// Every engine checks `Limits` often: a portfolio running several of them on
// threads can stop the others with the flag as soon as one has an answer.
// Engines share nothing: each call may run on its own thread.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_ENGINES_H
#define ORVANE_AIG_ENGINES_H

#include "aig/AIG.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <vector>

namespace orvane::aig {

/// The monotonic clock at the resolution of the kernel's tick (a few
/// milliseconds), at a tenth of the cost of a full reading: the engines
/// look at their limits at every check of the SAT solver, millions of
/// times a second, where the full clock took a third of the time.
inline std::chrono::steady_clock::time_point coarseNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(t.tv_sec) +
          std::chrono::nanoseconds(t.tv_nsec)));
}

/// An engine's share of the cores when it runs beside others on fewer
/// cores than engines (see Schedule.h): the engine is paused in `yield`
/// while others have their turn.
class Turns {
public:
  /// Waits for the engine's first turn.
  virtual void begin() = 0;
  /// Steps back when the engine's slice is over and another waits.
  virtual void yield() = 0;
  /// The engine waits for something else and needs no core meanwhile;
  /// `back` queues it again.
  virtual void away() = 0;
  virtual void back() = 0;
  /// The engine is done.
  virtual void leave() = 0;

protected:
  ~Turns() = default;
};

/// When to give up.
struct Limits {
  /// Stops the engine (with Unknown) once set; may be null.
  const std::atomic<bool> *stop = nullptr;
  /// The same, set when the process has used up its memory; may be null.
  const std::atomic<bool> *memoryFull = nullptr;
  /// No deadline when unset.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  /// Where the engine takes turns with others; may be null. Looking at the
  /// deadline is where it may be paused.
  Turns *turns = nullptr;

  bool stopped() const {
    return (stop && stop->load(std::memory_order_relaxed)) || outOfMemory();
  }
  bool outOfMemory() const {
    return memoryFull && memoryFull->load(std::memory_order_relaxed);
  }
  bool reached() const {
    if (turns)
      turns->yield();
    return stopped() || (deadline && coarseNow() >= *deadline);
  }
  /// Why an engine that met the limits stopped.
  const char *reason() const {
    return outOfMemory() ? "out of memory"
           : stop && stop->load(std::memory_order_relaxed)
               ? "stopped"
               : "the time limit was reached";
  }
  /// A deadline `seconds` from now.
  static Limits after(double seconds, const std::atomic<bool> *stop = nullptr);
};

/// A literal of an invariant clause: true when latch `latch` (an index into
/// `AIG::latches`) has the value `value`.
struct LatchLiteral {
  unsigned latch;
  bool value;
  bool operator==(const LatchLiteral &o) const {
    return latch == o.latch && value == o.value;
  }
};
/// A set of states as a conjunction of clauses over the latches; no clause
/// means every state.
using Invariant = std::vector<std::vector<LatchLiteral>>;

enum class Verdict { Safe, Unsafe, Unknown };

struct EngineResult {
  Verdict verdict = Verdict::Unknown;
  /// Safe from PDR: an inductive invariant that holds initially and
  /// excludes the bad states. BMC proves nothing, and leaves it empty.
  Invariant invariant;
  /// Unsafe: a run that ends at a step with a bad literal true.
  Counterexample counterexample;
  /// PDR: the number of frames built. BMC: the number of steps shown to be
  /// free of failures (a counterexample found after them has that length).
  unsigned depth = 0;
  /// Unknown: why.
  std::string reason;
  /// Solver calls, for measurements.
  uint64_t satCalls = 0;
};

/// Takes the solver state of an engine that has its answer, to free it
/// elsewhere: freeing a large solver can take seconds, which the answer need
/// not wait for. Empty: freed in place.
using Disposer = std::function<void(std::shared_ptr<void>)>;

struct PDROptions {
  Limits limits;
  LatchOrder latchOrder = LatchOrder::Kept;
  /// Per literal that generalization tries to drop, how many of the
  /// predecessors in the way may be blocked a frame lower first (0: none).
  /// It proves some designs sooner and others later.
  unsigned counterexamplesToGeneralization = 0;
  Disposer dispose = nullptr;
};

/// IC3/PDR on `aig`.
EngineResult runPDR(const AIG &aig, const PDROptions &options = {});

struct BMCOptions {
  Limits limits;
  /// Steps to check; Safe is never the answer, the search stops with
  /// Unknown after `maxSteps` steps without a failure.
  unsigned maxSteps = 1000000;
  Disposer dispose = nullptr;
};

struct SimulationOptions {
  Limits limits;
  /// Runs restart from the initial state after `firstDepth` steps, then
  /// after twice as many, up to `maxDepth`.
  unsigned firstDepth = 64, maxDepth = 1 << 16;
  uint64_t seed = 1;
  /// Unknown after this many steps in all.
  uint64_t maxSteps = UINT64_MAX;
};

/// Random simulation on `aig` until a run fails (Unsafe, not necessarily a
/// shortest counterexample) or the limits are reached (Unknown): it never
/// proves anything.
EngineResult runSimulation(const AIG &aig,
                           const SimulationOptions &options = {});

/// The version of the SAT solver the engines run on (CaDiCaL's).
const char *satSolverVersion();

/// Bounded model checking on `aig`: checks for a failure at step 0, 1, ...
/// in turn, so that the counterexample, if any, is a shortest one.
EngineResult runBMC(const AIG &aig, const BMCOptions &options = {});

/// Whether `inv` is an inductive invariant of `aig` proving it safe:
/// every initial state satisfies it, from a state that satisfies it (and
/// the constraints) every successor satisfies it, and with the constraints
/// it implies that no bad literal is true. On a fresh solver, sharing no
/// code with the engines beyond the AIG. `why` gets the first failing
/// condition.
bool checkInvariant(const AIG &aig, const Invariant &inv,
                    std::string *why = nullptr);

} // namespace orvane::aig

#endif // ORVANE_AIG_ENGINES_H
