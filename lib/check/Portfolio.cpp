//===- Portfolio.cpp - Engines racing on one sequential problem -----------===//
//
// Bounded model checking and the selected proof engines each run on a
// thread with a solver context of their own. What they establish meets in
// the Race: a violation, the steps cleared, the covers reached, and
// certified proofs, each accepted once bounded model checking has cleared
// the steps it takes as its base case (IC3/PDR's proofs need none). A
// bounded run ends when every target is decided, or when the engines with a
// bound are done (bounded model checking at the bound, k-induction at k =
// bound), IC3/PDR being stopped then; an unbounded run ends as soon as the
// assertions are decided, or at the deadline. A counterexample is bounded
// model checking's, so a shortest one, or on an unbounded run where IC3/PDR
// or bounded model checking on CaDiCaL comes first, that engine's.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"

#include "support/Process.h"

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
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] {
    return cleared() >= steps || !open(t) || stopped() || !base;
  });
  return cleared() >= steps && open(t) && !stopped();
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
      {"kind", "k-induction", kInductionSelected, kInductionUnsupported,
       runKInduction, /*boundedBySteps=*/true},
      {"pdr", "IC3/PDR", pdrSelected, pdrUnsupported, engine::runPDR,
       /*boundedBySteps=*/false},
      {"pdr", "IC3/PDR", pdrSelected, pdrAbstractUnsupported, runPDRReversed,
       /*boundedBySteps=*/false},
      // Not a proof engine: it only finds counterexamples, and only where
      // Z3's bounded model checking does not have to be the one.
      {"satbmc", "bounded model checking on CaDiCaL", autoSelected,
       pdrUnsupported, runSATBMC, /*boundedBySteps=*/false,
       /*mayBeLeft=*/true},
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
  process::InterruptHook onInterrupt([&race] { race.requestStop(); });
  std::vector<std::thread> threads;
  // The engines that a bounded run waits for; the others are stopped once
  // these are done.
  std::atomic<unsigned> awaited{1};
  Result bmc;
  race.started();
  race.baseRunning(true);
  threads.emplace_back([&] {
    bmc = runBMC(seq, options, deadline, race);
    race.baseRunning(false);
    --awaited;
    race.finished();
  });
  std::optional<size_t> leavable;
  for (const ProofEngine *engine : chosen) {
    race.started();
    if (engine->boundedBySteps)
      ++awaited;
    if (engine->mayBeLeft)
      leavable = threads.size();
    threads.emplace_back([&, engine, straggler = race.straggler] {
      // A throw out of a thread would end the process: running out of
      // memory in an engine leaves the problem undecided.
      try {
        engine->run(race, deadline);
      } catch (const std::bad_alloc &) {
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
