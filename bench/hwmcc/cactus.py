#!/usr/bin/env python3
"""Cactus plot of one or more results files of run.py: per engine, the number
of benchmarks solved (a correct proof or counterexample, as report.py judges
them) against the time each took, sorted. The line furthest right and lowest
is the better engine. The 2019 entrants' recorded times (within the same
limit, on their machines) are drawn dashed beside them. Without matplotlib
it says so and does nothing.

  cactus.py RESULTS.json [RESULTS.json ...] [--out PNG] [--title TEXT]
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import report  # noqa: E402


def solved_times(merged):
    """Per engine, the sorted wall times of its solved benchmarks."""
    times = {engine: [] for engine in merged["engines"]}
    for (engine, name), run in merged["runs"].items():
        model = merged["models"].get(name, {})
        if report.solves(report.judge(run, model)):
            times[engine].append(run["wall"])
    return {engine: sorted(t) for engine, t in times.items()}


def entrant_times(merged):
    """Per 2019 entrant, the sorted times of its answers within the limit."""
    models = merged["models"]
    times = {}
    for name in report.entrants(models):
        times[name] = sorted(
            t for m in models.values()
            if (t := report.entrant_time(m, name)) is not None
            and t <= merged["timeout"])
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results", nargs="+")
    parser.add_argument("--out", default=os.path.join(HERE, "cactus.png"))
    parser.add_argument("--title", default="HWMCC'19 bit-vector track")
    args = parser.parse_args()
    merged = report.merge([json.load(open(path)) for path in args.results])
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib not found: no plot")
        return 0
    figure, axes = plt.subplots(figsize=(7, 4.5))
    for engine, times in solved_times(merged).items():
        if not times:
            continue
        axes.step(range(1, len(times) + 1), times, where="post",
                  label="%s (%d)" % (engine, len(times)))
    for name, times in entrant_times(merged).items():
        if times:
            axes.step(range(1, len(times) + 1), times, where="post",
                      linestyle="--", alpha=0.7,
                      label="2019: %s (%d)" % (name, len(times)))
    axes.set_xlabel("benchmarks solved")
    axes.set_ylabel("wall time per benchmark (s)")
    axes.set_yscale("log")
    axes.set_title("%s, %s s limit, %d models" %
                   (args.title, report.limit_text(merged["timeout"]),
                    len(merged["models"])))
    axes.grid(True, which="both", alpha=0.3)
    axes.legend(loc="lower right")
    figure.tight_layout()
    figure.savefig(args.out, dpi=110)
    print("wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
