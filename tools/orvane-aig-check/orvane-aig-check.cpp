//===- orvane-aig-check.cpp - Safety of an AIGER model --------------------===//
//
// Reads an AIGER file and decides whether a bad literal can become true,
// with IC3/PDR, BMC, random simulation, or all three on threads of their
// own (the first answer stops the others; on fewer cores than engines,
// `--cores`, they take turns). A proof is certified with the independent
// invariant check and a counterexample replayed before either is printed.
//
//   orvane-aig-check [--engine pdr|bmc|sim|both] [--timeout SECONDS]
//                    [--max-steps N] [--cores N] FILE
//
// Prints one line, `safe`, `unsafe` or `unknown`, followed by details.
// Exit code: 0 for an answer, 2 for unknown, 1 for bad usage, a file that
// does not parse, or an answer that fails its check (a fault of ours).
//
//===----------------------------------------------------------------------===//

#include "aig/AIGER.h"
#include "aig/Engines.h"
#include "aig/Schedule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

using namespace orvane::aig;

static int usage() {
  std::cerr << "usage: orvane-aig-check [--engine pdr|bmc|sim|both] "
               "[--timeout SECONDS] [--max-steps N] [--cores N] FILE\n";
  return 1;
}

int main(int argc, char **argv) {
  std::string engine = "pdr", file;
  double timeout = 0;
  unsigned maxSteps = 1000000;
  unsigned cores = availableCores();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char * {
      return i + 1 < argc ? argv[++i] : nullptr;
    };
    if (arg == "--engine") {
      const char *v = value();
      if (!v)
        return usage();
      engine = v;
      if (engine != "pdr" && engine != "bmc" && engine != "sim" &&
          engine != "both")
        return usage();
    } else if (arg == "--timeout") {
      const char *v = value();
      char *end;
      if (!v || (timeout = std::strtod(v, &end), *end) || !(timeout > 0))
        return usage();
    } else if (arg == "--max-steps") {
      const char *v = value();
      char *end;
      unsigned long n = v ? std::strtoul(v, &end, 10) : 0;
      if (!v || *end || n == 0 || n > 100000000)
        return usage();
      maxSteps = n;
    } else if (arg == "--cores") {
      const char *v = value();
      char *end;
      unsigned long n = v ? std::strtoul(v, &end, 10) : 0;
      if (!v || *end || n == 0 || n > 4096)
        return usage();
      cores = n;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty())
    return usage();

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "error: cannot read '" << file << "'\n";
    return 1;
  }
  std::stringstream content;
  content << in.rdbuf();
  std::string error;
  std::optional<AIG> aig = readAiger(content.str(), error);
  if (!aig) {
    std::cerr << "error: " << file << ": " << error << "\n";
    return 1;
  }

  auto start = std::chrono::steady_clock::now();
  std::atomic<bool> stop{false};
  Limits limits = timeout > 0 ? Limits::after(timeout, &stop) : Limits();
  limits.stop = &stop;
  EngineResult result;
  std::string winner = engine;
  if (engine == "both") {
    // In the order of the turns on a shared core: IC3/PDR, which decides
    // most, then the searches for failures.
    const char *names[] = {"pdr", "bmc", "sim"};
    const double weights[] = {2, 1, 0.5};
    EngineResult found[3];
    std::atomic<int> first{-1};
    std::optional<Schedule> schedule;
    Turns *turns[3] = {};
    if (cores < 3) {
      schedule.emplace(cores);
      for (int i = 0; i < 3; ++i)
        turns[i] = &schedule->join(weights[i]);
    }
    auto run = [&](int id) {
      Limits mine = limits;
      mine.turns = turns[id];
      if (turns[id])
        turns[id]->begin();
      if (id == 0)
        found[id] = runPDR(*aig, {mine});
      else if (id == 1)
        found[id] = runBMC(*aig, {mine, maxSteps});
      else
        found[id] = runSimulation(*aig, {mine});
      if (turns[id])
        turns[id]->leave();
      // A random failure is seldom a shortest one: BMC gets as long again
      // as the search took (at least a second) to find one first.
      if (id == 2 && found[id].verdict == Verdict::Unsafe) {
        auto now = std::chrono::steady_clock::now();
        auto until = now + std::max<std::chrono::steady_clock::duration>(
                               std::chrono::seconds(1), now - start);
        while (first < 0 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      int none = -1;
      if (found[id].verdict != Verdict::Unknown &&
          first.compare_exchange_strong(none, id)) {
        stop = true;
        if (schedule)
          schedule->stop();
      }
    };
    std::thread bmcThread(run, 1), simThread(run, 2);
    run(0);
    bmcThread.join();
    simThread.join();
    int won = first < 0 ? 0 : int(first);
    result = std::move(found[won]);
    winner = names[won];
  } else if (engine == "bmc") {
    result = runBMC(*aig, {limits, maxSteps});
  } else if (engine == "sim") {
    result = runSimulation(*aig, {limits});
  } else {
    result = runPDR(*aig, {limits});
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);

  switch (result.verdict) {
  case Verdict::Safe: {
    std::string why;
    if (!checkInvariant(*aig, result.invariant, &why)) {
      std::cout << "error: the invariant does not check: " << why << "\n";
      return 1;
    }
    std::cout << "safe (" << winner << ", " << result.depth << " frames, "
              << result.invariant.size() << " clauses, certified, " << time
              << ")\n";
    return 0;
  }
  case Verdict::Unsafe: {
    std::string why;
    if (!replays(*aig, result.counterexample, &why)) {
      std::cout << "error: the counterexample does not replay: " << why << "\n";
      return 1;
    }
    std::cout << "unsafe (" << winner << ", fails at step "
              << result.counterexample.length() - 1 << ", replayed, " << time
              << ")\n";
    return 0;
  }
  case Verdict::Unknown:
    std::cout << "unknown (" << winner << ", " << result.reason << ", depth "
              << result.depth << ", " << time << ")\n";
    return 2;
  }
  return 1;
}
