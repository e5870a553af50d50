#!/usr/bin/env python3
"""Times orvane-check against yosys-smtbmc and ABC's bmc3 on generated designs.

The designs come from the differential test's generator, from small to large
(widths to 32 bits, depths to 100 cycles, tens of registers); every design is
decided by the three engines and their verdicts are compared too. Then -j
scaling on many small problems in one file. Writes bench/check/results.json,
bench/check/report.md, the checker's section of docs/performance.md and
docs/performance-check.png.

    python3 bench/check/run.py [--quick] [--build build]
"""
import argparse
import json
import os
import platform
import random
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "test", "check", "differential"))
import gen  # noqa: E402

# name: width, inputs, registers, nodes, depth
SIZES = [
    ("xs", 4, 2, 2, 8, 10),
    ("s", 8, 3, 4, 20, 20),
    ("m", 16, 4, 10, 60, 40),
    ("l", 32, 6, 20, 120, 60),
    ("xl", 32, 8, 40, 250, 100),
]
SECTION = "## The checker against yosys-smtbmc and ABC"


def timed(cmd, timeout):
    start = time.perf_counter()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, None
    return time.perf_counter() - start, p


def holding_design(rng, name, size, ops):
    """A design whose assertions mostly hold, so that every engine has to go
    through all the cycles."""
    _, width, inputs, registers, nodes, depth = size
    return gen.describe(rng, name, width, depth, inputs, registers, nodes,
                        assumptions=False, hold=True, ops=ops)


def run_abc(base, depth, timeout):
    script = ("read_verilog -formal {0}.v; prep -top top; flatten; async2sync; "
              "techmap; opt -fast; dffunmap; aigmap; write_aiger -zinit {0}.aig"
              ).format(base)
    subprocess.run(["yosys", "-q", "-p", script], check=True,
                   capture_output=True)
    seconds, p = timed(["berkeley-abc", "-c",
                        "read %s.aig; bmc3 -F %d" % (base, depth)], timeout)
    if p is None:
        return None, ("timeout", None)
    m = re.search(r"asserted in frame (\d+)", p.stdout)
    if m:
        return seconds, ("fail", int(m.group(1)))
    if "No output asserted" in p.stdout:
        return seconds, ("pass", None)
    if "combinational networks" in p.stdout:
        # Synthesis removed every latch: nothing for a sequential engine.
        return None, ("n/a", None)
    return seconds, ("error: " + p.stdout[-200:], None)


def one_design(args, size, index):
    rng = random.Random("%s/%d" % (size[0], index))
    d = holding_design(rng, "%s-%02d" % (size[0], index), size, args.ops)
    base = gen.write_design(d, args.work)
    depth = d.depth
    row = {"size": size[0], "name": d.name, "depth": depth}
    # orvane-check: the whole process (start-up, parse, encode, solve).
    seconds, p = timed([args.check, base + ".mlir", "--module", "top",
                        "--depth", str(depth), "--json"], args.timeout)
    if p is None:
        row["ours"], row["ours_verdict"] = None, "timeout"
    else:
        row["ours"] = seconds
        prob = json.loads(p.stdout)["problems"][0]
        # The decision alone, without the start-up and the parse.
        row["ours_engine"] = prob["seconds"]
        row["ours_verdict"] = prob["status"] + (
            "@%d" % prob["step"] if "step" in prob else "")
    # The same queries through the SMT-LIB route, to the z3 program.
    seconds, p = timed([args.check, base + ".mlir", "--module", "top",
                        "--depth", str(depth), "--solver", "z3"],
                       args.timeout)
    row["ours_program"] = seconds
    start = time.perf_counter()
    smt2 = gen.yosys_smt2(base)
    row["yosys_frontend"] = time.perf_counter() - start
    seconds, p = timed(["yosys-smtbmc", "-s", "z3", "-t", str(depth), smt2],
                       args.timeout)
    row["smtbmc"] = seconds
    if p is None:
        row["smtbmc_verdict"] = "timeout"
    else:
        steps = re.findall(r"Checking assertions in step (\d+)", p.stdout)
        row["smtbmc_verdict"] = ("pass" if "PASSED" in p.stdout
                                 else "fail@%s" % steps[-1])
    seconds, (verdict, step) = run_abc(base, depth, args.timeout)
    row["abc"] = seconds
    row["abc_verdict"] = verdict + ("@%d" % step if step is not None else "")
    return row


def scaling(args):
    """Many small problems in one file: wall time at 1, 2, 4, 8 threads."""
    rng = random.Random("scaling")
    modules = []
    for i in range(args.scaling_problems):
        d = gen.describe(rng, "p%d" % i, 16, 0, 3, 0, 40, assumptions=False)
        text = gen.to_mlir(d)
        # The same logic as a combinational formal test per problem.
        body = text.split("\n", 2)[2].rsplit("}", 1)[0]
        decls = "".join("  %%%s = verif.symbolic_value : i16\n" % n
                        for n in d.inputs)
        modules.append("verif.formal @p%d {} {\n%s%s}\n" % (i, decls, body))
    path = os.path.join(args.work, "scaling.mlir")
    with open(path, "w") as f:
        f.write("".join(modules))
    out = {}
    for jobs in (1, 2, 4, 8):
        runs = []
        for _ in range(3):
            seconds, p = timed([args.check, path, "-j", str(jobs)], None)
            runs.append(seconds)
        out[jobs] = statistics.median(runs)
    return out


def fmt(x):
    return "—" if x is None else "%.3f" % x


def ratio(a, b):
    return "—" if a is None or b is None or b == 0 else "%.2f" % (a / b)


def geomean(rows, ours, key):
    pairs = [(r[ours], r[key]) for r in rows
             if r.get(ours) is not None and r[key]]
    if not pairs:
        return "—"
    product = 1.0
    for a, b in pairs:
        product *= a / b
    return "%.2f (%d)" % (product ** (1 / len(pairs)), len(pairs))


def report(results, machine):
    rows, scale = results["designs"], results["scaling"]
    out = [SECTION, ""]
    out.append("Generated by `python3 bench/check/run.py` from "
               "`bench/check/results.json`.\n")
    out.append("Designs from the differential test's generator (one random "
               "description, an `hw.module` for `orvane-check --module top "
               "--depth N` and its Verilog twin), with assertions placed so "
               "that most hold and every engine goes through all N cycles. "
               "Times are whole processes, wall clock: `orvane-check` "
               "(parse, encode, Z3 in-process); `yosys-smtbmc -s z3 -t N` on "
               "the SMT-LIB that `yosys` writes (the yosys front end timed "
               "apart); `berkeley-abc -c 'read x.aig; bmc3 -F N'` on the "
               "AIGER file of `yosys ... aigmap; write_aiger -zinit`.\n")
    out.append("- " + machine + "\n")
    out.append("| size | width | inputs | registers | nodes | depth |")
    out.append("|---|---|---|---|---|---|")
    for s in SIZES:
        out.append("| %s | %d | %d | %d | %d | %d |" % s)
    out.append("")
    out.append("Seconds per design (`—`: no answer within the time limit, "
               "or nothing for the engine to do), and the ratios of "
               "orvane-check's whole process to the others (below 1: "
               "orvane-check is faster). \"engine\" is the decision alone as "
               "orvane-check reports it, without its start-up and parse.\n")
    out.append("| design | depth | orvane-check | (engine) | `--solver z3` "
               "| yosys-smtbmc | (yosys front end) | ABC bmc3 | ours / smtbmc "
               "| ours / ABC | verdict |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        verdicts = {r["ours_verdict"], r["smtbmc_verdict"]}
        if r["abc_verdict"] != "n/a":
            verdicts.add(r["abc_verdict"])
        verdict = (r["ours_verdict"] if len(verdicts) == 1 else
                   "ours %s, smtbmc %s, ABC %s" % (
                       r["ours_verdict"], r["smtbmc_verdict"],
                       r["abc_verdict"]))
        out.append("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                   % (
            r["name"], r["depth"], fmt(r["ours"]), fmt(r.get("ours_engine")),
            fmt(r.get("ours_program")), fmt(r["smtbmc"]), fmt(r["yosys_frontend"]), fmt(r["abc"]),
            ratio(r["ours"], r["smtbmc"]), ratio(r["ours"], r["abc"]),
            verdict))
    out.append("")
    out.append("Per size, the geometric mean of the ratios over the designs "
               "that both engines finished:\n")
    out.append("| size | ours / smtbmc | ours / ABC | `--solver z3` / smtbmc "
               "| `--solver z3` / ABC |")
    out.append("|---|---|---|---|---|")
    for s in SIZES:
        mine = [r for r in rows if r["size"] == s[0]]
        out.append("| %s | %s | %s | %s | %s |" % (
            s[0], geomean(mine, "ours", "smtbmc"), geomean(mine, "ours", "abc"),
            geomean(mine, "ours_program", "smtbmc"),
            geomean(mine, "ours_program", "abc")))
    out.append("")
    out.append("![time per design](performance-check.png)\n")
    out.append("### Threads\n")
    out.append("`orvane-check -j N` on one file of %d small combinational "
               "formal tests (median of three runs):\n"
               % results["scaling_problems"])
    out.append("| threads | seconds | speed-up |")
    out.append("|---|---|---|")
    base = scale["1"]
    for j in ("1", "2", "4", "8"):
        out.append("| %s | %.3f | %.2f |" % (j, scale[j], base / scale[j]))
    out.append("")
    analysis = os.path.join(HERE, "analysis.md")
    if os.path.exists(analysis):
        with open(analysis) as f:
            out.append(f.read())
    return "\n".join(out)


def write_docs(text):
    path = os.path.join(ROOT, "docs", "performance.md")
    with open(path) as f:
        doc = f.read()
    start = doc.find(SECTION)
    if start >= 0:
        end = doc.find("\n## ", start + len(SECTION))
        doc = doc[:start] + text + (doc[end + 1:] if end >= 0 else "")
    else:
        doc = doc.rstrip() + "\n\n" + text
    with open(path, "w") as f:
        f.write(doc.rstrip() + "\n")


def plot(results):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        # Debian's matplotlib may be there for the system's interpreter.
        system = "/usr/bin/python3"
        if sys.executable != system and os.path.exists(system):
            subprocess.run([system, __file__, "--report-only"], check=False)
        else:
            print("matplotlib not found: no plot "
                  "(apt-get install python3-matplotlib)")
        return
    rows = results["designs"]
    fig, ax = plt.subplots(1, 2, figsize=(10, 4))
    names = [s[0] for s in SIZES]
    for key, label, style in (("ours", "orvane-check", "o-"),
                              ("ours_program", "orvane-check --solver z3",
                               "o--"),
                              ("smtbmc", "yosys-smtbmc", "s--"),
                              ("abc", "ABC bmc3", "^:")):
        pts = []
        for i, n in enumerate(names):
            vals = [r[key] for r in rows if r["size"] == n and r[key] is not None]
            if vals:
                pts.append((i, statistics.median(vals)))
        if pts:
            ax[0].plot(*zip(*pts), style, label=label)
    ax[0].set_xticks(range(len(names)), names)
    ax[0].set_yscale("log")
    ax[0].set_xlabel("design size")
    ax[0].set_ylabel("seconds per design (median)")
    ax[0].legend()
    threads = [1, 2, 4, 8]
    ax[1].plot(threads, [results["scaling"]["1"] / results["scaling"][str(j)]
                         for j in threads], "o-", label="orvane-check -j")
    ax[1].plot(threads, threads, ":", color="grey", label="linear")
    ax[1].set_xlabel("threads")
    ax[1].set_ylabel("speed-up")
    ax[1].legend()
    fig.tight_layout()
    fig.savefig(os.path.join(ROOT, "docs", "performance-check.png"), dpi=90)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--quick", action="store_true",
                    help="two designs per size, fewer scaling problems")
    ap.add_argument("--designs", type=int, default=6)
    ap.add_argument("--timeout", type=float, default=300)
    ap.add_argument("--multipliers", action="store_true",
                    help="designs with multipliers too")
    ap.add_argument("--report-only", action="store_true",
                    help="rewrite the report from results.json")
    args = ap.parse_args()
    # Without --multipliers, no `mul`: 32-bit multiplier chains over 100
    # cycles are beyond all three engines within minutes.
    args.ops = gen.W_OPS if args.multipliers else [
        op for op in gen.W_OPS if op != "mul"]
    args.check = os.path.join(args.build, "bin", "orvane-check")
    args.work = os.path.join(args.build, "bench-check")
    args.scaling_problems = 64 if args.quick else 400
    results_path = os.path.join(HERE, "results.json")
    if not args.report_only:
        os.makedirs(args.work, exist_ok=True)
        count = 2 if args.quick else args.designs
        rows = []
        # One design at a time: the engines are timed alone on the machine.
        for size in SIZES:
            for i in range(count):
                row = one_design(args, size, i)
                print(json.dumps(row))
                rows.append(row)
        results = {
            "machine": "%s, %d cores, Python %s, %s" % (
                platform.processor() or platform.machine(), os.cpu_count(),
                platform.python_version(),
                time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())),
            "designs": rows,
            "scaling_problems": args.scaling_problems,
            "scaling": {str(k): v for k, v in scaling(args).items()},
        }
        with open(results_path, "w") as f:
            json.dump(results, f, indent=1)
    with open(results_path) as f:
        results = json.load(f)
    text = report(results, results["machine"])
    with open(os.path.join(HERE, "report.md"), "w") as f:
        f.write(text)
    write_docs(text)
    plot(results)
    print(text)


if __name__ == "__main__":
    main()
