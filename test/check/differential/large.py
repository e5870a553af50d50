#!/usr/bin/env python3
"""Large generated designs, beyond yosys-smtbmc in test time, decided by the
in-process engine and confirmed through the SMT-LIB route, where the z3
program answers the checker's script and the trace is rebuilt from the
model's inputs alone. A design that holds must hold there too; one that
fails at step k must hold with bound k and fail at step k with bound k + 1
there (the script of a shorter run, so that it stays cheap). Every failure
is also replayed by the checker itself: an unreplayed one is an error."""
import argparse
import concurrent.futures
import os
import random

import gen

# width, inputs, registers, nodes, depth
SIZES = [(32, 8, 60, 400, 24)]


def one(args, size, index):
    width, inputs, registers, nodes, depth = size
    rng = random.Random("large/%d/%d" % (registers, index))
    d = gen.describe(rng, "large%d-%d" % (registers, index), width, depth,
                     inputs, registers, nodes)
    base = gen.write_design(d, args.work)
    ours = gen.run_orvane(args.orvane_check, base, depth)
    script = ("--solver", "z3")
    if ours[0] == "pass":
        confirmed = gen.run_orvane(args.orvane_check, base, depth,
                                   script) == ours
    elif ours[0] == "fail":
        step = ours[1]
        confirmed = (
            (step == 0 or
             gen.run_orvane(args.orvane_check, base, step)[0] == "pass") and
            gen.run_orvane(args.orvane_check, base, step + 1,
                           script) == ours)
    else:
        confirmed = False
    return d.name, ours, confirmed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--orvane-check", required=True)
    ap.add_argument("--count", type=int, default=6)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    jobs = [(size, i) for size in SIZES for i in range(args.count)]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(lambda job: one(args, *job), jobs))
    agree = 0
    for name, ours, confirmed in results:
        if confirmed:
            agree += 1
        else:
            print("NOT CONFIRMED %s: %s" % (name, ours))
    print("%d designs, %d confirmed; verdicts: %s" % (
        len(results), agree,
        ", ".join(sorted("%s%s" % (o[0].split(":")[0],
                                    "@%d" % o[1] if o[1] is not None else "")
                         for _, o, _ in results))))


if __name__ == "__main__":
    main()
