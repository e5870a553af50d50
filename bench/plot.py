#!/usr/bin/env python3
"""Plot cost per operation against size from bench/results/*.json into
docs/performance.png. Without matplotlib it says so and does nothing."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import report  # noqa: E402


def main():
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib not found: no plot")
        return
    data = report.load_all(os.path.join(HERE, "results"))
    if not data:
        print("no results: no plot")
        return
    names = sorted(data)
    fig, axes = plt.subplots(2, len(names), figsize=(3.2 * len(names), 6.4),
                             squeeze=False)
    for col, name in enumerate(names):
        d = data[name]
        for row, (key, scale, label) in enumerate(
                (("time", 1e6, "µs / op"), ("ir", 1, "Ir / op"))):
            ax = axes[row][col]
            for side, style in (("ours", "o-"), ("peer", "s--")):
                pts = [(n, report.per_op(d, side, n, key))
                       for n in report.sizes(d)]
                pts = [(n, v * scale) for n, v in pts
                       if report.num(v) is not None]
                if pts:
                    ax.plot(*zip(*pts), style, label=side)
            ax.set_xscale("log")
            ax.set_ylim(bottom=0)
            ax.set_xlabel(d.get("unit", "size") + "s")
            if col == 0:
                ax.set_ylabel(label)
            if row == 0:
                ax.set_title(name, fontsize=9)
            ax.grid(True, alpha=0.3)
            ax.legend(fontsize=7)
    fig.suptitle("orvane-opt (ours) vs mlir-opt (peer): marginal cost per "
                 "operation")
    fig.tight_layout()
    out = os.path.join(ROOT, "docs", "performance.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    fig.savefig(out, dpi=90)
    print("wrote", os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
