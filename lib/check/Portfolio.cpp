//===- Portfolio.cpp - Engines racing on one sequential problem -----------===//
//
// Bounded model checking and the selected proof engines each run on a
// thread with a solver context of their own. What they establish meets in
// the Race: a violation, the steps cleared, the covers reached, and
// certified proofs, each accepted once bounded model checking has cleared
// the steps it takes as its base case (IC3/PDR's proofs need none). A
// bounded run ends when every target is decided, or when the engines with a
// bound are done (bounded model checking at the bound, k-induction at k =
// bound), IC3/PDR being stopped then, or a few seconds after bounded model
// checking is done; an unbounded run ends as soon as the
// assertions are decided, or at the deadline. A counterexample is bounded
// model checking's, so a shortest one, or on an unbounded run where IC3/PDR
// or bounded model checking on CaDiCaL comes first, that engine's. With
// fewer cores than engines (`Options::cores`) the threads take turns on
// them (aig/Schedule.h) in the order of their ranks.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"

#include "support/Process.h"

#include <numeric>
#include <thread>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;

//===----------------------------------------------------------------------===//
// Race
//===----------------------------------------------------------------------===//

Race::Race(const Sequential &seq, const Options &options, bool bounded)
    : seq(seq), options(options), bounded(bounded) {
  targetList.push_back({});
  // Each assertion alone, so that those that hold are proved after others
  // failed; with one assertion target 0 is that one.
  auto isAssert = [](const tosmt::Statement &statement) {
    return statement.kind == tosmt::StatementKind::Assert;
  };
  if (options.keepGoing && llvm::count_if(seq.circuit.statements, isAssert) > 1)
    for (auto [i, statement] : llvm::enumerate(seq.circuit.statements))
      if (isAssert(statement))
        targetList.push_back({std::nullopt, unsigned(i)});
  for (auto [i, statement] : llvm::enumerate(seq.circuit.statements))
    if (statement.kind == tosmt::StatementKind::Cover)
      targetList.push_back({unsigned(i), std::nullopt});
  state.assertionFailed.assign(seq.circuit.statements.size(), 0);
  closed = std::vector<std::atomic<uint8_t>>(targetList.size());
  state.coverStep.resize(seq.circuit.statements.size());
  state.proofs.resize(targetList.size());
  state.accepted.assign(targetList.size(), 0);
}

void Race::requestStop() {
  stop.store(true);
  if (schedule)
    schedule->stop();
  straggler->stop.store(true);
  interruptAll();
  std::lock_guard<std::mutex> lock(mutex);
  changed.notify_all();
}

void Race::interruptAll() {
  std::lock_guard<std::mutex> lock(interruptMutex);
  for (const std::function<void()> &interrupt : interruptions)
    interrupt();
}

Race::Interruption::Interruption(Race &race, std::function<void()> interrupt)
    : race(race) {
  std::lock_guard<std::mutex> lock(race.interruptMutex);
  at =
      race.interruptions.insert(race.interruptions.end(), std::move(interrupt));
}

Race::Interruption::~Interruption() {
  std::lock_guard<std::mutex> lock(race.interruptMutex);
  race.interruptions.erase(at);
}

bool Race::open(unsigned t) const { return !closed[t].load(); }

bool Race::waitCleared(unsigned steps, unsigned t) {
  return waitCleared(steps, t, std::chrono::steady_clock::time_point::max());
}

bool Race::waitCleared(unsigned steps, unsigned t,
                       std::chrono::steady_clock::time_point until) {
  // The engine that clears the steps may need this engine's core.
  aig::Turns *turns = aig::Schedule::current;
  if (turns)
    turns->away();
  bool cleared;
  {
    std::unique_lock<std::mutex> lock(mutex);
    auto done = [&] {
      return this->cleared() >= steps || !open(t) || stopped() || !base;
    };
    if (until == std::chrono::steady_clock::time_point::max())
      changed.wait(lock, done);
    else
      changed.wait_until(lock, until, done);
    cleared = this->cleared() >= steps && open(t) && !stopped();
  }
  if (turns)
    turns->back();
  return cleared;
}

void Race::stepsCleared(unsigned steps) {
  clearedSteps.store(steps);
  std::lock_guard<std::mutex> lock(mutex);
  accept();
  changed.notify_all();
}

void Race::baseRunning(bool running) {
  std::lock_guard<std::mutex> lock(mutex);
  base = running;
  changed.notify_all();
}

void Race::coverReached(unsigned statement, unsigned step) {
  std::lock_guard<std::mutex> lock(mutex);
  state.coverStep[statement] = step;
  for (auto [t, target] : llvm::enumerate(targetList))
    if (target.cover == statement)
      closed[t].store(1);
  changed.notify_all();
}

void Race::violation(unsigned step, llvm::ArrayRef<unsigned> statements) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!state.violationStep)
    state.violationStep = step;
  closed[0].store(1);
  for (unsigned statement : statements) {
    state.assertionFailed[statement] = 1;
    for (auto [t, target] : llvm::enumerate(targetList))
      if (target.assertion == statement)
        closed[t].store(1);
  }
  changed.notify_all();
}

bool Race::awaits(unsigned t) const {
  if (bounded)
    return true;
  const Target &target = targetList[t];
  if (target.cover)
    return options.cover;
  // With targets of their own the assertions are decided one by one.
  bool alone = targetList.size() > 1 && targetList[1].assertion.has_value();
  return alone == target.assertion.has_value();
}

void Race::proofFound(unsigned t, Certificate certificate) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!state.proofs[t])
    state.proofs[t] = std::move(certificate);
  accept();
  changed.notify_all();
}

void Race::counterexampleFound(Result failure) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!state.failure)
    state.failure = std::move(failure);
  closed[0].store(1);
  changed.notify_all();
}

void Race::internalError(std::string message) {
  std::lock_guard<std::mutex> lock(mutex);
  if (state.internalError.empty())
    state.internalError = std::move(message);
  changed.notify_all();
}

void Race::note(std::string text) {
  std::lock_guard<std::mutex> lock(mutex);
  // Engines of one kind (IC3/PDR in both latch orders) say the same thing.
  llvm::SmallVector<llvm::StringRef> said;
  llvm::StringRef(state.note).split(said, "; ");
  if (llvm::is_contained(said, text))
    return;
  state.note += (state.note.empty() ? "" : "; ") + text;
}

void Race::progress(llvm::StringRef engine, unsigned depth) {
  if (onProgress)
    onProgress(engine, depth);
}

void Race::finished() {
  std::lock_guard<std::mutex> lock(mutex);
  --state.running;
  changed.notify_all();
}

void Race::accept() {
  for (unsigned t = 0; t < targetList.size(); ++t) {
    if (!state.proofs[t] || state.accepted[t])
      continue;
    const Certificate &proof = *state.proofs[t];
    std::optional<unsigned> cover = targetList[t].cover;
    std::optional<unsigned> assertion = targetList[t].assertion;
    // A proof and a replayable violation cannot both stand.
    if ((cover       ? state.coverStep[*cover].has_value()
         : assertion ? state.assertionFailed[*assertion] != 0
                     : state.violationStep || state.failure) &&
        state.internalError.empty()) {
      state.internalError = "internal error: a certified proof and a "
                            "counterexample disagree";
      continue;
    }
    if (proof.engine == "kind" && cleared() < proof.k)
      continue;
    state.accepted[t] = 1;
    closed[t].store(1);
    // Every assertion holds when they all do.
    if (t == 0) {
      assertionsProved.store(true);
      for (auto [u, target] : llvm::enumerate(targetList))
        if (target.assertion)
          closed[u].store(1);
    }
  }
}

bool engine::submitProof(Race &race, unsigned t, Certificate certificate,
                         llvm::StringRef engineTitle,
                         const Deadline &deadline) {
  if (race.options.alterCertificate)
    race.options.alterCertificate(certificate);
  bool inconclusive = false;
  std::string why =
      certify(race.seq, certificate, deadline, &race, inconclusive);
  if (inconclusive)
    return false;
  if (!why.empty()) {
    const tosmt::Circuit &circuit = race.seq.circuit;
    race.internalError(
        "internal error: the " + engineTitle.str() + " proof of " +
        (certificate.cover
             ? "cover '" + circuit.statements[*certificate.cover].label + "'"
         : certificate.assertion
             ? "assertion '" +
                   circuit.statements[*certificate.assertion].label + "'"
             : std::string("the assertions")) +
        " does not check: " + why);
    return false;
  }
  race.proofFound(t, std::move(certificate));
  return true;
}

//===----------------------------------------------------------------------===//
// Engines
//===----------------------------------------------------------------------===//

static bool kInductionSelected(EngineChoice choice) {
  return choice == EngineChoice::Auto || choice == EngineChoice::KInduction;
}

static bool pdrSelected(EngineChoice choice) {
  return choice == EngineChoice::Auto || choice == EngineChoice::PDR;
}

static bool autoSelected(EngineChoice choice) {
  return choice == EngineChoice::Auto;
}

llvm::ArrayRef<ProofEngine> engine::proofEngines() {
  static const ProofEngine engines[] = {
      // On a shared core: IC3/PDR first, which decides most of what is
      // decided at all, then the bit-level search for failures, IC3/PDR's
      // second run, and the engines on Z3 (whose queries cannot be paused)
      // after them.
      {"kind", "k-induction", kInductionSelected, kInductionUnsupported,
       runKInduction, /*boundedBySteps=*/true, /*mayBeLeft=*/false,
       /*rank=*/5, /*weight=*/1},
      {"pdr", "IC3/PDR", pdrSelected, pdrUnsupported, engine::runPDR,
       /*boundedBySteps=*/false, /*mayBeLeft=*/false, /*rank=*/0,
       /*weight=*/2},
      {"pdr", "IC3/PDR", pdrSelected, pdrAbstractUnsupported, runPDRReversed,
       /*boundedBySteps=*/false, /*mayBeLeft=*/false, /*rank=*/2,
       /*weight=*/2},
      // Not a proof engine: it only finds counterexamples, and only where
      // Z3's bounded model checking does not have to be the one.
      {"satbmc", "bounded model checking on CaDiCaL", autoSelected,
       pdrUnsupported, runSATBMC, /*boundedBySteps=*/false,
       /*mayBeLeft=*/true, /*rank=*/1, /*weight=*/1},
      {"sim", "random simulation", autoSelected, pdrUnsupported,
       runRandomSimulation, /*boundedBySteps=*/false, /*mayBeLeft=*/false,
       /*rank=*/6, /*weight=*/0.5},
  };
  return engines;
}

//===----------------------------------------------------------------------===//
// The run
//===----------------------------------------------------------------------===//

Result engine::decidePortfolio(Prepared &prepared, const Problem &,
                               const Options &options,
                               const Deadline &deadline) {
  Sequential &seq = *prepared.sequential;
  Result result;
  std::vector<const ProofEngine *> chosen;
  for (const ProofEngine &engine : proofEngines()) {
    if (!engine.selected(options.engine))
      continue;
    std::string why = engine.unsupported(seq);
    if (why.empty())
      chosen.push_back(&engine);
    else if (options.engine != EngineChoice::Auto)
      result.note = engine.title.str() + " does not apply: " + why;
  }
  // Arrays too large to bit-blast leave the bit-level engines out even when
  // they are not asked for by name: the report says which engines decided.
  std::string whyNotBitLevel = pdrUnsupported(seq);
  if (seq.circuit.hasArrays && options.engine == EngineChoice::Auto &&
      !whyNotBitLevel.empty()) {
    std::string ran = "bounded model checking on Z3";
    for (const ProofEngine *engine : chosen)
      if (ran.find(engine->title.str()) == std::string::npos)
        ran += ", " + engine->title.str();
    result.note = "the design has arrays: " + ran +
                  " ran (IC3/PDR with the arrays' reads left free); IC3/PDR "
                  "on their words and bounded model checking on CaDiCaL did "
                  "not: " +
                  whyNotBitLevel;
  }
  Race race(seq, options, !options.prove);
  race.onProgress = options.proofProgress;
  // Bounded model checking on Z3 is the base case of every bounded run and
  // of k-induction: on shared cores it comes right after IC3/PDR on a
  // bounded run, and after the bit-level engines on an unbounded one, where
  // bounded model checking on CaDiCaL finds the shortest failures sooner.
  const unsigned kBMCRank = options.prove ? 4 : 1;
  constexpr double kBMCWeight = 1;
  std::vector<aig::Turns *> turns(chosen.size() + 1, nullptr);
  if (options.cores && options.cores < chosen.size() + 1) {
    race.schedule = std::make_shared<aig::Schedule>(options.cores);
    // Joined in rank order, the queue's order.
    std::vector<unsigned> order(chosen.size() + 1);
    std::iota(order.begin(), order.end(), 0);
    auto rank = [&](unsigned i) {
      return i == 0 ? kBMCRank : chosen[i - 1]->rank;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return rank(a) < rank(b); });
    for (unsigned i : order)
      turns[i] =
          &race.schedule->join(i == 0 ? kBMCWeight : chosen[i - 1]->weight);
  }
  // Each engine's thread takes its turns; the schedule outlives the run
  // for an engine that is left behind.
  auto taking = [schedule = race.schedule](aig::Turns *turn, auto &&run) {
    aig::Schedule::current = turn;
    if (turn)
      turn->begin();
    run();
    if (turn)
      turn->leave();
    aig::Schedule::current = nullptr;
  };
  process::InterruptHook onInterrupt([&race] { race.requestStop(); });
  std::vector<std::thread> threads;
  // The engines that a bounded run waits for; the others are stopped once
  // these are done.
  std::atomic<unsigned> awaited{1};
  // When bounded model checking ended, in steady-clock ticks (0: running),
  // and how long it took: a bounded run gives the proof engines a grace
  // after it rather than waiting for k-induction to reach the bound.
  auto begun = std::chrono::steady_clock::now();
  std::atomic<int64_t> bmcEnded{0};
  Result bmc;
  race.started();
  race.baseRunning(true);
  threads.emplace_back([&] {
    taking(turns[0], [&] {
      try {
        bmc = runBMC(seq, options, deadline, race);
      } catch (const std::bad_alloc &) {
        bmc.status = Status::Unknown;
        bmc.message = "bounded model checking ran out of memory";
        race.memoryExhausted();
      }
    });
    race.baseRunning(false);
    bmcEnded = std::chrono::steady_clock::now().time_since_epoch().count();
    --awaited;
    race.finished();
  });
  std::optional<size_t> leavable;
  for (auto [i, engine] : llvm::enumerate(chosen)) {
    race.started();
    if (engine->boundedBySteps)
      ++awaited;
    if (engine->mayBeLeft)
      leavable = threads.size();
    threads.emplace_back(
        [&, engine, straggler = race.straggler, taking, turn = turns[i + 1]] {
          // A throw out of a thread would end the process: running out of
          // memory in an engine leaves the problem undecided.
          bool outOfMemory = false;
          taking(turn, [&] {
            try {
              engine->run(race, deadline);
            } catch (const std::bad_alloc &) {
              outOfMemory = true;
            }
          });
          if (outOfMemory) {
            std::lock_guard<std::mutex> lock(straggler->mutex);
            if (straggler->left)
              return;
            race.memoryExhausted();
            race.note(engine->title.str() + " ran out of memory");
          }
          if (engine->mayBeLeft) {
            std::lock_guard<std::mutex> lock(straggler->mutex);
            if (straggler->left)
              return;
          }
          if (engine->boundedBySteps)
            --awaited;
          race.finished();
        });
  }

  // Waits for the engines, stopping them once nothing is left to learn; a
  // stopped engine is interrupted again at every wake-up until it is done.
  Race::State last;
  bool stopping = false, outOfMemory = false;
  uint64_t limitBytes = uint64_t(options.memoryLimitMB) << 20;
  while (true) {
    // The memory is looked at often: the engines can take a hundred
    // megabytes in a tenth of a second.
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(stopping || limitBytes ? 10 : 100);
    if (deadline.limited && !stopping)
      until = std::min(until, deadline.end);
    bool done = false, decided = false;
    unsigned running = 0;
    race.wait(until, [&](const Race::State &state) {
      running = state.running;
      done = state.running == 0;
      decided = !state.internalError.empty() ||
                (!options.prove && awaited == 0) ||
                llvm::none_of(
                    llvm::seq<unsigned>(0, race.targets().size()),
                    [&](unsigned t) { return race.awaits(t) && race.open(t); });
      if (done)
        last = state;
    });
    if (done)
      break;
    // Stopped, and only waiting for the engine that may be left behind,
    // which is in its solver call: the answer does not wait for that call
    // to look at its terminator.
    if (stopping && leavable && running == 1) {
      std::lock_guard<std::mutex> lock(race.straggler->mutex);
      if (race.straggler->solving) {
        race.straggler->left = true;
        threads[*leavable].detach();
        race.finished();
        continue;
      }
    }
    // Z3's own limit counts only what Z3 takes, and lifts while solver
    // state is freed: once the whole process is past the limit, every
    // engine stops.
    if (limitBytes && !outOfMemory &&
        process::memoryInUse().resident >= limitBytes) {
      outOfMemory = true;
      race.memoryExhausted();
    }
    // Bounded model checking has settled every step of a bounded run: a
    // proof is worth a short wait (a PROVED says more than a PASS), not the
    // time k-induction may take to reach the bound.
    if (!options.prove && !decided && bmcEnded != 0) {
      auto ended = std::chrono::steady_clock::time_point(
          std::chrono::steady_clock::duration(bmcEnded.load()));
      auto grace = std::max<std::chrono::steady_clock::duration>(
          std::chrono::seconds(5), 2 * (ended - begun));
      decided = std::chrono::steady_clock::now() >= ended + grace;
    }
    if (stopping || decided || deadline.expired() || outOfMemory ||
        process::interrupted()) {
      stopping = true;
      race.requestStop();
    }
  }
  for (std::thread &thread : threads)
    if (thread.joinable())
      thread.join();

  unsigned cleared = race.cleared();
  if (!last.internalError.empty()) {
    result.status = Status::Error;
    result.message = last.internalError;
    return result;
  }
  if (!last.note.empty())
    result.note += (result.note.empty() ? "" : "; ") + last.note;
  std::string note = std::move(result.note);
  result = std::move(bmc);
  result.note = std::move(note);
  result.cleared = cleared;
  if (last.failure && result.status != Status::Fail) {
    // Bounded model checking had not reached it: the proof engine's, which
    // replays like any other before it is shown. It is a shortest one when
    // the engine says so or bounded model checking cleared every step
    // before it.
    result.status = Status::Fail;
    result.message.clear();
    result.step = last.failure->step;
    result.violated = std::move(last.failure->violated);
    result.counterexample = std::move(last.failure->counterexample);
    result.shortest = last.failure->shortest || result.step <= cleared;
    for (AssertionResult &assertion : result.assertions)
      if (assertion.label == result.violated &&
          assertion.status != Status::Fail) {
        assertion.status = Status::Fail;
        assertion.step = result.step;
        assertion.shortest = result.shortest;
        assertion.counterexample = result.counterexample;
        break;
      }
  }
  // Each assertion that did not fail: proved with the others, or alone
  // (its target's, in the same statement order).
  std::vector<unsigned> alone;
  for (auto [t, target] : llvm::enumerate(race.targets()))
    if (target.assertion)
      alone.push_back(t);
  for (auto [j, assertion] : llvm::enumerate(result.assertions)) {
    if (assertion.status == Status::Fail)
      continue;
    std::optional<unsigned> proof;
    if (last.accepted[0])
      proof = 0;
    else if (j < alone.size() && last.accepted[alone[j]])
      proof = alone[j];
    if (proof) {
      assertion.status = Status::Proved;
      assertion.proof = last.proofs[*proof];
    }
  }
  if (last.accepted[0]) {
    result.status = Status::Proved;
    result.proof = last.proofs[0];
    result.message.clear();
  } else if (result.status == Status::Unknown) {
    // What ended the run first: an interrupt, the time limit, the memory
    // limit; otherwise bounded model checking's own reason.
    std::string ended = process::interrupted() ? "interrupted"
                        : deadline.expired()   ? "the time limit was reached"
                        : outOfMemory
                            ? "the memory limit of " +
                                  std::to_string(options.memoryLimitMB) +
                                  " MB was reached"
                            : "";
    if (!options.prove) {
      if (!ended.empty())
        result.message = ended + " at step " + std::to_string(cleared) +
                         " of " + std::to_string(seq.steps);
    } else {
      if (!ended.empty())
        result.message = ended;
      else if (result.message.empty())
        result.message = "no engine reached a verdict";
      result.message += cleared ? "; bounded model checking found no "
                                  "violation in steps 0.." +
                                      std::to_string(cleared - 1)
                                : "; bounded model checking cleared no step";
    }
  }

  // Covers: reached by bounded model checking, proved unreachable, or
  // not reached in the steps searched when the search stopped early.
  bool searchedAll = !options.prove && cleared >= seq.steps;
  unsigned firstCover = race.targets().size() - result.covers.size();
  for (unsigned t = firstCover; t < race.targets().size(); ++t) {
    CoverResult &cover = result.covers[t - firstCover];
    if (last.accepted[t]) {
      cover.reached = false;
      cover.proof = last.proofs[t];
    } else if (!cover.reached && !searchedAll) {
      cover.searched = cleared;
    }
  }
  return result;
}
