#!/usr/bin/env python3
"""Large generated designs, beyond yosys-smtbmc in test time, decided by the
in-process engine. Every failure is replayed by the checker on its
evaluator (an unreplayed one is an error) and must be a shortest one: the
same design holds with the bound one short of it. A design that holds
must hold through the SMT-LIB route too, where the z3 program answers the
checker's script."""
import argparse
import concurrent.futures
import os
import random

import gen

# width, inputs, registers, nodes, depth
SIZES = [(32, 8, 40, 250, 30)]


def one(args, size, index):
    width, inputs, registers, nodes, depth = size
    rng = random.Random("large/%d/%d" % (registers, index))
    d = gen.describe(rng, "large%d-%d" % (registers, index), width, depth,
                     inputs, registers, nodes)
    base = gen.write_design(d, args.work)
    ours = gen.run_orvane(args.orvane_check, base, depth)
    if ours[0] == "pass":
        confirmed = gen.run_orvane(args.orvane_check, base, depth,
                                   ("--solver", "z3")) == ours
    elif ours[0] == "fail":
        # Whether it holds within one step less is bounded model checking's
        # question; the proof engines would only add a wait for k-induction
        # to reach that bound, which on these designs takes up to a minute.
        confirmed = ours[1] == 0 or gen.run_orvane(
            args.orvane_check, base, ours[1], ("--engine", "bmc"))[0] == "pass"
    else:
        confirmed = False
    return d.name, ours, confirmed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--orvane-check", required=True)
    ap.add_argument("--count", type=int, default=8)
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
