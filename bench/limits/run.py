#!/usr/bin/env python3
"""How well orvane-check keeps to Ctrl-C, --timeout and --memory-limit under
load.

The checker and a set of busy loops share a few cores (`--cores`, pinned with
taskset), `--load` busy loops per core, so that the load is what a loaded
regression machine sees without taking the whole machine. Three measures:

  interrupt  SIGINT to the checker's process group (as Ctrl-C sends it) 2 s
             into an unbounded run; the time until it has exited, its exit
             status and whether it reported the problem as interrupted.
  timeout    --prove --timeout T on HWMCC models; how long after T each run
             ended (its wall time minus T), and its verdict.
  memory     --memory-limit M on models that use more; the peak resident
             memory of the run (the checker and its supervisor).

Run from the project's root with the Release build in build/:

    python3 bench/limits/run.py [--cores 2] [--load 3] [--trials 20]

It prints one line per run and a summary; --json FILE keeps the figures.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "build", "bin", "orvane-check")
HWMCC = os.environ.get("HWMCC", "/work/shared/hwmcc19/btor2")
FAR = os.path.join(ROOT, "test", "check", "Inputs", "far.mlir")

TIMEOUT_MODELS = [
    ("goel/industry/cal182/cal182.btor2", 10),
    ("mann/data-integrity/unsafe/arbitrated_top_n4_w64_d128_e0.btor2", 10),
    ("wolf/2019A/picorv32_mutCX_nomem-p3.btor", 10),
    ("wolf/2019A/picorv32_mutAY_nomem-p4.btor", 10),
]
MEMORY_RUNS = [
    ("mann/data-integrity/unsafe/arbitrated_top_n3_w64_d128_e0.btor2", 1000),
    ("mann/data-integrity/unsafe/arbitrated_top_n4_w64_d128_e0.btor2", 1000),
    ("mann/data-integrity/unsafe/arbitrated_top_n4_w64_d128_e0.btor2", 2000),
    ("wolf/2019A/picorv32_mutCX_nomem-p3.btor", 1000),
    ("goel/industry/cal182/cal182.btor2", 1000),
]


def start(cpus, args, **kw):
    return subprocess.Popen(["taskset", "-c", cpus, CHECKER] + args,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True, **kw)


def finish(p, limit):
    """Waits for `p` (at most `limit` seconds): exit status, peak MB, output."""
    end = time.monotonic() + limit
    while True:
        pid, status, usage = os.wait4(p.pid, os.WNOHANG)
        if pid == p.pid:
            break
        if time.monotonic() > end:
            os.killpg(p.pid, signal.SIGKILL)
            pid, status, usage = os.wait4(p.pid, 0)
            break
        time.sleep(0.01)
    p.returncode = os.waitstatus_to_exitcode(status)
    out = p.stdout.read().decode()
    return p.returncode, usage.ru_maxrss / 1024, out


def first_line(out):
    return next((l for l in out.splitlines() if l and not l.startswith(" ")), "")


INTERRUPT_MODELS = [
    # Small: the engines are deep in their queries after 2 s.
    [FAR, "--module", "far", "--prove"],
    # Large: bit-blasting, simplifying and long solver calls.
    [os.path.join(HWMCC, "wolf/2019A/picorv32_mutCX_nomem-p3.btor"), "--prove"],
]


def interrupt_trials(cpus, trials, model):
    rows = []
    args = INTERRUPT_MODELS[model]
    for i in range(trials):
        p = start(cpus, args)
        time.sleep(2)
        sent = time.monotonic()
        os.killpg(p.pid, signal.SIGINT)
        rc, _, out = finish(p, 60)
        took = time.monotonic() - sent
        ok = rc == 2 and "interrupted" in out and "UNKNOWN" in out
        name = os.path.basename(args[0])
        rows.append({"model": name, "trial": i + 1, "exit": rc,
                     "seconds": took, "reported": ok})
        print("interrupt %-28s %2d: exit %d after %.3f s%s" %
              (name, i + 1, rc, took, "" if ok else " NOT REPORTED"), flush=True)
    return rows


def timeout_runs(cpus, reps, only=None):
    rows = []
    for model, limit in TIMEOUT_MODELS:
        if only and only not in model:
            continue
        path = os.path.join(HWMCC, model)
        if not os.path.exists(path):
            continue
        for _ in range(reps):
            t0 = time.monotonic()
            p = start(cpus, [path, "--prove", "--timeout", str(limit)])
            rc, _, out = finish(p, limit + 120)
            wall = time.monotonic() - t0
            verdict = first_line(out).split(" ")[0]
            over = wall - limit
            # The problem's own time, from the report line.
            words = first_line(out).split(" ")
            own = float(words[-1][:-1]) if words[-1].endswith("s") else 0.0
            rows.append({"model": os.path.basename(model), "timeout": limit,
                         "wall": wall, "reported": own, "verdict": verdict})
            print("timeout %-40s %-8s wall %6.2f s, reported %6.2f s "
                  "(limit %d, %+.2f s)" % (os.path.basename(model), verdict,
                                           wall, own, limit, over), flush=True)
    return rows


def memory_runs(cpus):
    rows = []
    for model, limit in MEMORY_RUNS:
        path = os.path.join(HWMCC, model)
        if not os.path.exists(path):
            continue
        p = start(cpus, [path, "--prove", "--timeout", "60",
                         "--memory-limit", str(limit)])
        rc, peak, out = finish(p, 180)
        verdict = first_line(out).split(" ")[0]
        rows.append({"model": os.path.basename(model), "limit": limit,
                     "peak": peak, "verdict": verdict,
                     "message": out.splitlines()[1].strip()
                     if len(out.splitlines()) > 1 else ""})
        print("memory  %-40s %-8s limit %5d MB peak %7.1f MB (%+.1f%%)" %
              (os.path.basename(model), verdict, limit, peak,
               100 * (peak - limit) / limit), flush=True)
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cores", type=int, default=2)
    ap.add_argument("--load", type=int, default=3, help="busy loops per core")
    ap.add_argument("--trials", type=int, default=20)
    ap.add_argument("--reps", type=int, default=2, help="runs per timeout model")
    ap.add_argument("--only", choices=["interrupt", "timeout", "memory"])
    ap.add_argument("--model", help="only the timeout models whose name has this")
    ap.add_argument("--json")
    a = ap.parse_args()
    first = int(os.environ.get("FIRST_CPU", "0"))
    cpus = "%d-%d" % (first, first + a.cores - 1)
    hogs = [subprocess.Popen(["taskset", "-c", cpus, sys.executable, "-c",
                              "while True: pass"])
            for _ in range(a.cores * a.load)]
    figures = {"cores": a.cores, "load_per_core": a.load}
    try:
        if a.only in (None, "interrupt"):
            figures["interrupt"] = []
            for model in range(len(INTERRUPT_MODELS)):
                figures["interrupt"] += interrupt_trials(cpus, a.trials, model)
        if a.only in (None, "timeout"):
            figures["timeout"] = timeout_runs(cpus, a.reps, a.model)
        if a.only in (None, "memory"):
            figures["memory"] = memory_runs(cpus)
    finally:
        for h in hogs:
            h.kill()
            h.wait()

    if "interrupt" in figures:
        for name in sorted({r["model"] for r in figures["interrupt"]}):
            rows = [r for r in figures["interrupt"] if r["model"] == name]
            within = sum(r["seconds"] <= 1 and r["reported"] for r in rows)
            print("interrupt %s: %d of %d within 1 s and reported; slowest %.3f s"
                  % (name, within, len(rows), max(r["seconds"] for r in rows)))
    if figures.get("timeout"):
        rows = figures["timeout"]
        late = [r for r in rows if r["wall"] - r["timeout"] > 1]
        print("timeout: %d of %d ended more than 1 s past the limit; worst %+.2f s" %
              (len(late), len(rows), max(r["wall"] - r["timeout"] for r in rows)))
    if figures.get("memory"):
        rows = figures["memory"]
        print("memory: worst peak %+.1f%% of the limit" %
              max(100 * (r["peak"] - r["limit"]) / r["limit"] for r in rows))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(figures, f, indent=1)


if __name__ == "__main__":
    main()
