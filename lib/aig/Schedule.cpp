//===- Schedule.cpp - Engines taking turns on fewer cores -----------------===//

#include "aig/Schedule.h"

#include <algorithm>
#include <sched.h>
#include <thread>

using namespace orvane::aig;

thread_local Turns *Schedule::current = nullptr;

Schedule::Schedule(unsigned cores, double baseSeconds, unsigned maxGrowth)
    : cores(std::max(1u, cores)), baseSeconds(baseSeconds),
      maxGrowth(std::max(1u, maxGrowth)) {}

// The id is the engine's index in engines, and the engine is queued at once. Holding engines by
// pointer keeps the returned reference valid when the vector grows.
Turns &Schedule::join(double weight) {
  std::lock_guard<std::mutex> lock(mutex);
  unsigned id = engines.size();
  engines.push_back(std::make_unique<Engine>(*this, id, weight));
  queue.push_back(id);
  return *engines.back();
}

void Schedule::stop() {
  // The flag is set before the lock is taken, so a waiter in acquire either sees it or is already
  // waiting when the notification comes.
  stopped.store(true);
  std::lock_guard<std::mutex> lock(mutex);
  changed.notify_all();
}

// Counts the engines that hold a core; the mutex must be held. A 100 ms slice that ended at 100 ms
// still counts until 200 ms.
unsigned Schedule::busy(Clock::time_point now) const {
  unsigned n = 0;
  for (const std::unique_ptr<Engine> &e : engines)
    if (e->state == Engine::Running &&
        now < Clock::time_point(Clock::duration(e->sliceEnd.load())) + e->slice)
      ++n;
  return n;
}

void Schedule::startSlice(Engine &e, Clock::time_point now) {
  // Slices double with each turn up to maxGrowth: with a base of 0.1 s, weight 1 and a maxGrowth
  // of 4 they last 0.1, 0.2, 0.4 and 0.4 s. The inner minimum keeps the shift in range.
  double growth =
      std::min<double>(maxGrowth, double(1u << std::min(e.turns, 20u)));
  ++e.turns;
  e.slice = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(baseSeconds * e.weight * growth));
  e.sliceEnd.store((now + e.slice).time_since_epoch().count());
}

// Called with the lock held, which is released while waiting. A running engine gives up its core
// by going to the back of the queue, and returns once it is at the front with a core free, or on
// stop.
void Schedule::acquire(std::unique_lock<std::mutex> &lock, Engine &e) {
  if (e.state != Engine::Queued) {
    e.state = Engine::Queued;
    queue.push_back(e.id);
    changed.notify_all();
  }
  // An engine that overran its slice by a whole slice frees its core
  // without a wake-up, so the clock is looked at every few milliseconds.
  while (!stopped.load()) {
    Clock::time_point now = Clock::now();
    if (queue.front() == e.id && busy(now) < cores)
      break;
    changed.wait_for(lock, std::chrono::milliseconds(5));
  }
  // After a stop the engine may be anywhere in the queue, so it is not simply popped from the
  // front.
  auto at = std::find(queue.begin(), queue.end(), e.id);
  if (at != queue.end())
    queue.erase(at);
  e.state = Engine::Running;
  startSlice(e, Clock::now());
  // The next in the queue may have a core too.
  changed.notify_all();
}

void Schedule::Engine::begin() {
  std::unique_lock<std::mutex> lock(schedule.mutex);
  schedule.acquire(lock, *this);
}

void Schedule::Engine::yield() {
  // Engines can call this often: until the slice ends it reads only atomics and a coarse clock,
  // without the mutex.
  if (schedule.stopped.load(std::memory_order_relaxed))
    return;
  Clock::time_point now = coarseNow();
  if (now.time_since_epoch().count() < sliceEnd.load(std::memory_order_relaxed))
    return;
  std::unique_lock<std::mutex> lock(schedule.mutex);
  if (state != Running)
    return;
  // With nobody waiting, the engine keeps its core and starts a new, possibly longer slice.
  if (schedule.queue.empty()) {
    schedule.startSlice(*this, now);
    return;
  }
  schedule.acquire(lock, *this);
}

// Gives up the core without queueing, so others can run meanwhile; back() then queues at the end.
void Schedule::Engine::away() {
  std::lock_guard<std::mutex> lock(schedule.mutex);
  state = Away;
  schedule.changed.notify_all();
}

void Schedule::Engine::back() {
  std::unique_lock<std::mutex> lock(schedule.mutex);
  schedule.acquire(lock, *this);
}

void Schedule::Engine::leave() {
  std::lock_guard<std::mutex> lock(schedule.mutex);
  state = Left;
  // An engine left at the front of the queue would block all those behind it.
  auto at = std::find(schedule.queue.begin(), schedule.queue.end(), id);
  if (at != schedule.queue.end())
    schedule.queue.erase(at);
  schedule.changed.notify_all();
}

unsigned orvane::aig::availableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}
