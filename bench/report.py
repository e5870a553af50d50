"""Turn bench/results/*.json into docs/performance.md and the plot.

Per-operation figures are marginal: (figure at size N - figure of the empty
input) / N, so that start-up and the enclosing operations are not spread over
the statements. The hand-written findings in bench/analysis.md are appended.
"""
import glob
import json
import os
import subprocess
import sys

# Targets the report checks (it only reports; nothing fails).
PEER_RATIO = 1.05  # workloads 1 and 2: ours / peer, per operation
LINEAR = 1.15      # every case: per-op cost at the largest size / at 10^4


def load_all(results):
    data = {}
    for path in sorted(glob.glob(os.path.join(results, "*.json"))):
        with open(path) as f:
            d = json.load(f)
        data[d["case"]] = d
    return data


def rec(d, side, size):
    return d["records"].get(f"{side}-{size}")


def sizes(d):
    return sorted({r["size"] for r in d["records"].values() if r["size"]})


class BelowNoise:
    """A marginal time within the spread of the runs it is taken from: the
    difference of two noisy medians, too small to tell from zero."""


BELOW_NOISE = BelowNoise()


def num(x):
    return None if x is None or x is BELOW_NOISE else x


def spread(r):
    t = r.get("times") or [r["time"]]
    return (max(t) - min(t)) / 2


def marginal_time(r, z):
    """r's time less z's, or BELOW_NOISE when the difference is not larger
    than the spread of either record's runs (never a negative time)."""
    diff = r["time"] - z["time"]
    return diff if diff > max(spread(r), spread(z)) else BELOW_NOISE


def per_op(d, side, size, key):
    r, z = rec(d, side, size), rec(d, side, 0)
    if not r or not z or key not in r or key not in z:
        return None
    if key == "time":
        diff = marginal_time(r, z)
        return diff if diff is BELOW_NOISE else diff / size
    return (r[key] - z[key]) / size


def scale(x, factor):
    return x * factor if num(x) is not None else x


def ratio(a, b):
    a, b = num(a), num(b)
    return a / b if a is not None and b else None


def fmt(x, digits=2):
    if x is None:
        return "–"
    if x is BELOW_NOISE:
        return "< noise"
    if abs(x) >= 1000:
        return f"{x:,.0f}"
    return f"{x:.{digits}f}"


def mark(r, limit):
    if r is None:
        return "–"
    return f"{r:.3f}" + ("" if r <= limit else " **miss**")


def per_op_table(out, data, names, limit):
    out.append("| case | N | time/op ours µs | peer µs | ratio | Ir/op ours "
               "| peer | ratio | RSS/op ours B | peer B | ratio |")
    out.append("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    for n in names:
        d = data.get(n)
        if not d:
            continue
        for size in sizes(d):
            t = [per_op(d, s, size, "time") for s in ("ours", "peer")]
            t = [scale(x, 1e6) for x in t]
            ir = [per_op(d, s, size, "ir") for s in ("ours", "peer")]
            m = [per_op(d, s, size, "rss_kb") for s in ("ours", "peer")]
            m = [x * 1024 if x is not None else None for x in m]
            lim = limit if limit else float("inf")
            out.append(
                f"| {n} | {size:,} | {fmt(t[0], 3)} | {fmt(t[1], 3)} | "
                f"{mark(ratio(*t), lim)} | {fmt(ir[0], 0)} | {fmt(ir[1], 0)} | "
                f"{mark(ratio(*ir), lim)} | {fmt(m[0], 0)} | {fmt(m[1], 0)} | "
                f"{mark(ratio(*m), lim)} |")
    out.append("")


def pass_only_table(out, data, with_pass, without):
    a, b = data.get(with_pass), data.get(without)
    if not a or not b:
        out.append("(not measured)\n")
        return
    out.append("| N | time/op ours µs | peer µs | Ir/op ours | peer | ratio |")
    out.append("|--:|--:|--:|--:|--:|--:|")
    for size in sizes(a):
        t, ir = [], []
        for s in ("ours", "peer"):
            ra, rb = rec(a, s, size), rec(b, s, size)
            t.append(scale(marginal_time(ra, rb), 1e6 / size)
                     if ra and rb else None)
            x, y = per_op(a, s, size, "ir"), per_op(b, s, size, "ir")
            ir.append(x - y if x is not None and y is not None else None)
        out.append(f"| {size:,} | {fmt(t[0], 3)} | {fmt(t[1], 3)} | "
                   f"{fmt(ir[0], 0)} | {fmt(ir[1], 0)} | "
                   f"{fmt(ratio(*ir), 3)} |")
    out.append("")


def linear_table(out, data):
    out.append("| case | side | time/op 10^4 µs | largest N | time/op µs | "
               "growth | Ir/op 10^4 | largest N (Ir) | Ir/op | growth |")
    out.append("|---|---|--:|--:|--:|--:|--:|--:|--:|--:|")
    for n, d in data.items():
        ss = sizes(d)
        if 10**4 not in ss:
            continue
        for s in ("ours", "peer"):
            big = max(ss)
            t0, t1 = per_op(d, s, 10**4, "time"), per_op(d, s, big, "time")
            irs = [z for z in ss if per_op(d, s, z, "ir") is not None]
            bigir = max(irs) if irs else None
            i0 = per_op(d, s, 10**4, "ir")
            i1 = per_op(d, s, bigir, "ir") if bigir else None
            out.append(
                f"| {n} | {s} | {fmt(scale(t0, 1e6), 3)} | {big:,} | "
                f"{fmt(scale(t1, 1e6), 3)} | {mark(ratio(t1, t0), LINEAR)} | "
                f"{fmt(i0, 0)} | {bigir and f'{bigir:,}' or '–'} | "
                f"{fmt(i1, 0)} | {mark(ratio(i1, i0), LINEAR)} |")
    out.append("")


def startup_table(out, data):
    out.append("| case | ours ms | peer ms | ours Ir | peer Ir | ours MiB "
               "| peer MiB |")
    out.append("|---|--:|--:|--:|--:|--:|--:|")
    for n, d in data.items():
        o, p = rec(d, "ours", 0), rec(d, "peer", 0)
        if not o or not p:
            continue
        out.append(f"| {n} | {o['time']*1e3:.1f} | {p['time']*1e3:.1f} | "
                   f"{fmt(o.get('ir'), 0)} | {fmt(p.get('ir'), 0)} | "
                   f"{o['rss_kb']/1024:.1f} | {p['rss_kb']/1024:.1f} |")
    out.append("")


def threads_table(out, data):
    mt, st, none = (data.get(f"w3-formal-{k}") for k in ("mt", "st", "none"))
    if not mt or not st:
        return
    out.append("| side | M | one thread s | threads s | speed-up | passes "
               "only, one thread s | threads s | speed-up | same output |")
    out.append("|---|--:|--:|--:|--:|--:|--:|--:|---|")
    for size in sizes(mt):
        for s in ("ours", "peer"):
            a, b = rec(st, s, size), rec(mt, s, size)
            if not a or not b:
                continue
            c = rec(none, s, size) if none else None
            pa = marginal_time(a, c) if c else None
            pb = marginal_time(b, c) if c else None
            same = "yes" if a["out_sha"] == b["out_sha"] else "**no**"
            out.append(
                f"| {s} | {size:,} | {a['time']:.3f} | {b['time']:.3f} | "
                f"{a['time']/b['time']:.2f} | {fmt(pa, 3)} | {fmt(pb, 3)} | "
                f"{fmt(ratio(pa, pb))} | {same} |")
    out.append("")


def bytes_table(out, data):
    tb, tt = data.get("w1-to-bc"), data.get("w1-text")
    if not tb:
        return
    out.append("| N | ours text in B/stmt | ours printed B/stmt | ours "
               "bytecode B/stmt | bytecode/text | peer text in | peer printed "
               "| peer bytecode | bytecode/text | ours/peer bytecode |")
    out.append("|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    for size in sizes(tb):
        row = [f"{size:,}"]
        bc = {}
        for s in ("ours", "peer"):
            tin = per_op(tb, s, size, "in_bytes")
            pr = per_op(tt, s, size, "out_bytes") if tt else None
            bc[s] = per_op(tb, s, size, "out_bytes")
            row += [fmt(tin, 1), fmt(pr, 1), fmt(bc[s], 1),
                    fmt(ratio(bc[s], tin), 3)]
        row.append(fmt(ratio(bc["ours"], bc["peer"]), 3))
        out.append("| " + " | ".join(row) + " |")
    out.append("")


def commands(out, data):
    for n, d in data.items():
        for s in ("ours", "peer"):
            ss = [r for r in d["records"].values() if r["side"] == s]
            if ss:
                r = max(ss, key=lambda r: r["size"])
                out.append(f"    {r['cmd']}")
    out.append("")


def write_all(root, results, cases, docs=None):
    """Write performance.md into `docs` (the repository's docs/ by default,
    with the plot)."""
    data = load_all(results)
    order = [n for n in cases if n in data]
    data = {n: data[n] for n in order}
    machines = {json.dumps(r["machine"], sort_keys=True)
                for d in data.values() for r in d["records"].values()}
    out = ["# Performance", "",
           "Generated by `python3 bench/run.py` from the raw results in "
           "`bench/results/`; do not edit by hand (the findings at the end "
           "come from `bench/analysis.md`).", "",
           "Every case runs `build/bin/orvane-opt` (\"ours\") and "
           "`/usr/lib/llvm-22/bin/mlir-opt` (\"peer\") on inputs of the same "
           "shape, alternating the two run by run. Time is the median wall "
           "time of at least five runs (fifteen below 10^4), memory the peak "
           "resident set of the process (`/usr/bin/time -f %M`; orvane-opt "
           "does its work in a child that it supervises, and its figure is "
           "the sum of the two processes' peaks, sampled from /proc every "
           "millisecond, which counts the pages they share twice), Ir "
           "the instructions counted by `valgrind --tool=callgrind` (all "
           "threads and processes; `--dump-before=fork`, so that a child "
           "does not count again what its parent ran). Per-operation "
           "figures are marginal: the figure for the empty input of the same "
           "case (size 0: start-up, dialect loading, the enclosing function) "
           "is subtracted before dividing by N. A marginal time no larger "
           "than the spread of the runs it comes from is shown as "
           "\"< noise\" rather than as a difference of two noisy medians.",
           ""]
    out.append("## Machine and date\n")
    for m in sorted(machines):
        m = json.loads(m)
        out.append(f"- {m['date']}: {m['cpu']}, {m['cores']} cores, "
                   f"{m['memory']}, Linux {m['kernel']}, Python {m['python']}; "
                   f"tree at `{m['git']}`; peer {m['peer']}")
    out.append("")
    out.append("## Workload 1: statements (verif.assert vs cf.assert)\n")
    out.append(f"Target: every ratio ≤ {PEER_RATIO}.\n")
    per_op_table(out, data, ["w1-text", "w1-to-bc", "w1-from-bc"], PEER_RATIO)
    out.append("## Workload 2: canonicalization\n")
    out.append("Ours: a quarter each with enable `hw.constant true`, "
               "`hw.constant false`, property from `ltl.clock`, untouched. "
               "Peer: half of the `cf.assert` on `arith.constant true`. "
               f"Target: every ratio ≤ {PEER_RATIO}.\n")
    per_op_table(out, data, ["w2-canon"], PEER_RATIO)
    out.append("The canonicalizer alone: `w2-canon` minus `w2-none` (the same "
               "input parsed, verified and printed without the pass).\n")
    pass_only_table(out, data, "w2-canon", "w2-none")
    out.append("## Workload 3: problems and harnesses\n")
    out.append("Peer shapes: for `verif.bmc` with K state values, three "
               "`func.func` (init returning the K values, loop taking and "
               "returning them, circuit taking them and returning the "
               "registers, with the initial values as an array attribute); "
               "clocks are `i1` there. For M `verif.formal` harnesses, M "
               "`func.func` with the same count of constants and statements, "
               "the symbolic inputs as arguments, and the pipeline "
               "`builtin.module(func.func(canonicalize,cse))`. No ratio "
               "target; per-op figures are per state value or per harness.\n")
    per_op_table(out, data, ["w3-bmc", "w3-formal-none", "w3-formal-mt",
                             "w3-formal-st"], None)
    out.append("### Threads\n")
    out.append("\"passes only\" subtracts the same input run without a "
               "pipeline (parse, verify, print; `w3-formal-none`).\n")
    threads_table(out, data)
    out.append("## Workload 4: bytes per statement\n")
    out.append("Marginal bytes per statement of the workload-1 input text, "
               "the printed text and the bytecode.\n")
    bytes_table(out, data)
    out.append("## Linear growth\n")
    out.append(f"Per-operation cost at the largest size over the cost at "
               f"10^4; target ≤ {LINEAR}. Callgrind counts stop at the "
               f"largest size it was run for.\n")
    linear_table(out, data)
    out.append("## Start-up (empty input of each case)\n")
    startup_table(out, data)
    out.append("## Commands (largest size of each case)\n")
    commands(out, data)
    analysis = os.path.join(root, "bench", "analysis.md")
    if os.path.exists(analysis):
        with open(analysis) as f:
            out.append(f.read())
    # The checker's section, which bench/check/run.py writes.
    checker = os.path.join(root, "bench", "check", "report.md")
    if os.path.exists(checker):
        with open(checker) as f:
            out.append(f.read())
    # A regression on a one-node cluster, which scripts/slurm/ci-cluster.sh
    # measures.
    cluster = os.path.join(root, "bench", "slurm", "report.md")
    if os.path.exists(cluster):
        with open(cluster) as f:
            out.append(f.read())
    target = docs or os.path.join(root, "docs")
    os.makedirs(target, exist_ok=True)
    with open(os.path.join(target, "performance.md"), "w") as f:
        f.write("\n".join(out).rstrip() + "\n")
    print(f"wrote {os.path.relpath(os.path.join(target, 'performance.md'), root)}")
    if not docs:
        plot(root)


def plot(root):
    """Draw with this interpreter's matplotlib, else with the system one."""
    script = os.path.join(root, "bench", "plot.py")
    for py in (sys.executable, "/usr/bin/python3"):
        if not os.path.exists(py):
            continue
        ok = subprocess.run([py, "-c", "import matplotlib"],
                            capture_output=True).returncode == 0
        if ok:
            subprocess.run([py, script], check=False)
            return
    print("matplotlib not found: no plot (apt-get install python3-matplotlib)")
