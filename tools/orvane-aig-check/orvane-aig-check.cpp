//===- orvane-aig-check.cpp - Safety of an AIGER model --------------------===//
//
// Reads an AIGER file and decides whether a bad literal can become true,
// with IC3/PDR, BMC, or both on two threads (the first answer stops the
// other). A proof is certified with the independent invariant check and a
// counterexample replayed before either is printed.
//
//   orvane-aig-check [--engine pdr|bmc|both] [--timeout SECONDS]
//                    [--max-steps N] FILE
//
// Prints one line, `safe`, `unsafe` or `unknown`, followed by details.
// Exit code: 0 for an answer, 2 for unknown, 1 for bad usage, a file that
// does not parse, or an answer that fails its check (a fault of ours).
//
//===----------------------------------------------------------------------===//

#include "aig/AIGER.h"
#include "aig/Engines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

using namespace orvane::aig;

static int usage() {
  std::cerr << "usage: orvane-aig-check [--engine pdr|bmc|both] "
               "[--timeout SECONDS] [--max-steps N] FILE\n";
  return 1;
}

int main(int argc, char **argv) {
  std::string engine = "pdr", file;
  double timeout = 0;
  unsigned maxSteps = 1000000;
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
      if (engine != "pdr" && engine != "bmc" && engine != "both")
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
    EngineResult pdr, bmc;
    std::atomic<int> first{0};
    auto finish = [&](int id, const EngineResult &r) {
      int none = 0;
      if (r.verdict != Verdict::Unknown &&
          first.compare_exchange_strong(none, id))
        stop = true;
    };
    std::thread bmcThread([&] {
      bmc = runBMC(*aig, {limits, maxSteps});
      finish(2, bmc);
    });
    pdr = runPDR(*aig, {limits});
    finish(1, pdr);
    bmcThread.join();
    bool bmcFirst = first == 2;
    result = bmcFirst ? std::move(bmc) : std::move(pdr);
    winner = bmcFirst ? "bmc" : "pdr";
  } else if (engine == "bmc") {
    result = runBMC(*aig, {limits, maxSteps});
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
