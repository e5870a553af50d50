#!/usr/bin/env python3
"""Runs the AIG engines (and ABC's pdr, the peer) on the AIGER models of a
benchmark set and compares every verdict with the known answers.

    python3 bench/aig/run.py [--tool ours|abc] [--engine pdr|bmc|both]
        [--timeout 60] [--jobs 3] [--only SUBSTRING] [--out FILE.json]

The set is $ORVANE_HWMCC (default /work/shared/hwmcc19): its answers.json
names each model by its BTOR2 path; the AIGER twin is the same path under
aig/ with the suffix .aig. Raw results go to --out (one record per model);
`report.py` turns them into the markdown summary. Standard library only.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("ORVANE_BUILD_DIR", os.path.join(ROOT, "build"))
OURS = os.path.join(BUILD, "bin", "orvane-aig-check")
SET = os.environ.get("ORVANE_HWMCC", "/work/shared/hwmcc19")


def run_ours(path, engine, timeout):
    cmd = [OURS, "--engine", engine, "--timeout", str(timeout), path]
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True,
                           timeout=timeout + 30)
        out = p.stdout.strip() or p.stderr.strip()
    except subprocess.TimeoutExpired:
        out = "unknown (killed)"
    seconds = time.monotonic() - start
    verdict = out.split(" ", 1)[0].rstrip(":")
    if verdict not in ("safe", "unsafe", "unknown"):
        verdict = "error"
    step = re.search(r"fails at step (\d+)", out)
    return verdict, seconds, out, int(step.group(1)) if step else None


def run_abc(path, timeout):
    # ABC reads AIGER 1.9 constraints as extra outputs and takes free
    # initial values as 0: `undc` makes them free again (a fresh input
    # chooses each) and `fold` turns the constraints back into constraints
    # on the property. ABC prints "Property proved." or "Output 0 of miter
    # ... was asserted in frame N." after pdr.
    cmd = ["berkeley-abc", "-c",
           "read_aiger %s; undc; fold; pdr -T %d" % (path, timeout)]
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True,
                           timeout=timeout + 30)
        out = p.stdout
    except subprocess.TimeoutExpired:
        out = ""
    seconds = time.monotonic() - start
    if "Property proved" in out:
        verdict = "safe"
    elif "was asserted" in out or "falsified" in out.lower():
        verdict = "unsafe"
    else:
        verdict = "unknown"
    step = re.search(r"in frame (\d+)", out)
    last = out.strip().splitlines()[-1] if out.strip() else ""
    return verdict, seconds, last, int(step.group(1)) if step else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default="ours", choices=["ours", "abc"])
    ap.add_argument("--engine", default="pdr", choices=["pdr", "bmc", "both"])
    ap.add_argument("--timeout", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--only", default="")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    answers = json.load(open(os.path.join(SET, "answers.json")))
    models = []
    for name, info in sorted(answers.items()):
        aig = os.path.join(SET, "aig", os.path.splitext(name)[0] + ".aig")
        if os.path.exists(aig) and args.only in name:
            models.append((name, aig, info))

    def one(item):
        name, aig, info = item
        if args.tool == "ours":
            verdict, seconds, out, step = run_ours(aig, args.engine,
                                                   args.timeout)
        else:
            verdict, seconds, out, step = run_abc(aig, args.timeout)
        answer = info["answer"]
        wrong = (verdict in ("safe", "unsafe") and answer != "unknown"
                 and verdict != answer)
        shortest = info.get("shortest_cex_step")
        if (verdict == "unsafe" and shortest is not None and step is not None
                and step < shortest):
            wrong = True
        rec = {"model": name, "answer": answer, "verdict": verdict,
               "seconds": round(seconds, 2), "wrong": wrong, "output": out,
               "step": step, "shortest": shortest}
        print("%-70s %-8s %-8s %7.2f %s" % (name, answer, verdict, seconds,
                                           "WRONG" if wrong else ""),
              flush=True)
        return rec

    with ThreadPoolExecutor(args.jobs) as pool:
        records = list(pool.map(one, models))
    json.dump({"tool": args.tool, "engine": args.engine,
               "timeout": args.timeout, "records": records},
              open(args.out, "w"), indent=1)
    solved = sum(r["verdict"] in ("safe", "unsafe") for r in records)
    wrong = sum(r["wrong"] for r in records)
    print("solved %d of %d, wrong %d" % (solved, len(records), wrong))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
