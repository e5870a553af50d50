//===- Schedule.h - Engines taking turns on fewer cores ---------*- C++ -*-===//
//
// A portfolio with more engines than cores gives each engine slices of time
// on a core instead of letting their threads fight for it: the engines
// queue in the order they joined (the one that pays most first), each runs
// for its slice, then steps back behind the others; every turn of an engine
// is twice as long as its last, up to a cap, so that cheap answers come
// from short early turns and hard ones from long later ones. An engine's
// share is its weight.
//
// An engine is paused only where it looks at its limits (`Limits::turns`,
// which CaDiCaL's terminator asks at every check) or calls `yield`: an
// engine inside a long call that never looks (a Z3 query) keeps its core
// past its slice. Once it has overrun its slice by a whole slice, the next
// in the queue starts beside it, so that no engine waits on another's
// query; the one that overran steps back at its next look.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_SCHEDULE_H
#define ORVANE_AIG_SCHEDULE_H

#include "aig/Engines.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane::aig {

class Schedule {
public:
  /// Slices are `base` seconds times the weight, doubled at every turn up
  /// to `maxGrowth` times.
  explicit Schedule(unsigned cores, double baseSeconds = 0.25,
                    unsigned maxGrowth = 16);

  /// Adds an engine at the back of the queue; before any engine starts.
  /// Returns its turn, which the schedule owns.
  Turns &join(double weight = 1);

  /// The thread's turn, for the engines that cannot be handed one.
  static thread_local Turns *current;

  /// Every engine runs freely from now on (the run is ending).
  void stop();

private:
  using Clock = std::chrono::steady_clock;
  struct Engine final : Turns {
    Schedule &schedule;
    unsigned id;
    double weight;
    unsigned turns = 0;
    enum State { Queued, Running, Away, Left } state = Queued;
    /// Clock ticks; read without the lock by the engine's own thread.
    std::atomic<Clock::rep> sliceEnd{0};
    Clock::duration slice{};
    Engine(Schedule &schedule, unsigned id, double weight)
        : schedule(schedule), id(id), weight(weight) {}
    void begin() override;
    void yield() override;
    void away() override;
    void back() override;
    void leave() override;
  };
  // Under the lock: waits for `e`'s turn, queueing it when it is not.
  void acquire(std::unique_lock<std::mutex> &lock, Engine &e);
  // Under the lock: the running engines that hold their core.
  unsigned busy(Clock::time_point now) const;
  void startSlice(Engine &e, Clock::time_point now);

  const unsigned cores;
  const double baseSeconds;
  const unsigned maxGrowth;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> stopped{false};
  std::deque<unsigned> queue;
  std::vector<std::unique_ptr<Engine>> engines;
};

/// The CPUs this process may run on (its affinity), at least 1.
unsigned availableCores();

} // namespace orvane::aig

#endif // ORVANE_AIG_SCHEDULE_H
