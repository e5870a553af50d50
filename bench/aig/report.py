#!/usr/bin/env python3
"""Writes the markdown summary of runs of bench/aig/run.py.

    python3 bench/aig/report.py OURS.json [PEER.json ...] > results.md

Per family: models, solved (safe + unsafe) and wrong answers for each run;
then one row per model with each run's verdict and seconds.
"""
import json
import sys
from collections import OrderedDict


def label(run):
    return "%s %s" % (run["tool"], run["engine"]) if run["tool"] == "ours" \
        else "abc pdr"


def main():
    runs = [json.load(open(p)) for p in sys.argv[1:]]
    by_model = OrderedDict()
    for i, run in enumerate(runs):
        for r in run["records"]:
            by_model.setdefault(r["model"], [None] * len(runs))[i] = r
    families = OrderedDict()
    for model, recs in by_model.items():
        fam = model.split("/")[0]
        families.setdefault(fam, []).append(recs)

    out = []
    heads = [label(r) for r in runs]
    out.append("| family | models | " + " | ".join(
        "%s solved (wrong)" % h for h in heads) + " |")
    out.append("|---|---:|" + "---:|" * len(runs))
    totals = [[0, 0] for _ in runs]
    for fam, rows in families.items():
        cells = []
        for i in range(len(runs)):
            solved = sum(1 for recs in rows if recs[i] and
                         recs[i]["verdict"] in ("safe", "unsafe"))
            wrong = sum(1 for recs in rows if recs[i] and recs[i]["wrong"])
            totals[i][0] += solved
            totals[i][1] += wrong
            cells.append("%d (%d)" % (solved, wrong))
        out.append("| %s | %d | %s |" % (fam, len(rows), " | ".join(cells)))
    out.append("| **all** | %d | %s |" % (
        len(by_model), " | ".join("**%d (%d)**" % tuple(t) for t in totals)))
    out.append("")
    out.append("| model | answer | " + " | ".join(heads) + " |")
    out.append("|---|---|" + "---|" * len(runs))
    for model, recs in by_model.items():
        answer = next(r["answer"] for r in recs if r)
        cells = []
        for r in recs:
            if not r:
                cells.append("")
                continue
            v = r["verdict"] if r["verdict"] != "unknown" else "-"
            cells.append("%s %.1f s%s" % (v, r["seconds"],
                                          " **WRONG**" if r["wrong"] else ""))
        out.append("| %s | %s | %s |" % (model.rsplit(".", 1)[0], answer,
                                         " | ".join(cells)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
