#!/usr/bin/env python3
"""Times orvane-check beside yosys-smtbmc on the same Verilog designs.

Each design is decided twice by both, in one run:

- bmc: `orvane-check D.sv --top T --depth N --engine bmc` and
  `yosys-smtbmc -s z3 -t N` on the model of the usual open-source formal flow
  (the flow of test/btor2/verilog.py, which our Yosys recipe matches: one
  step per clock cycle on both sides); they must agree on the verdict and the
  failing step.
- prove: `orvane-check --prove --timeout T` and yosys-smtbmc's k-induction
  at the same depth (`-t N` for the base case, `-i -t N` for the step). A
  proof of ours beside a failure of theirs, or a failure at another step, is
  a disagreement; a proof that k-induction does not reach at depth N is not.

The designs: the Verilog differential table (test/btor2/verilog.py), a
256-word memory whose read-back property holds (memory256.sv; again with
yosys-smtbmc keeping the memory as an SMT array, without `memory_map`), a
16-entry FIFO (fifo.sv) and two multiply-accumulators (mac.sv). Times are
whole processes, wall clock, the Yosys front end included on both sides.
Writes bench/verilog/results.json and the Verilog section of
docs/performance.md.

    python3 bench/verilog/run.py [--build build] [--timeout 120] [--report]
"""
import argparse
import json
import os
import platform
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "test", "btor2"))
import verilog  # noqa: E402

SECTION = "## Verilog designs beside yosys-smtbmc"


def timed(cmd, timeout):
    start = time.perf_counter()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, None
    return time.perf_counter() - start, p


def smtbmc_verdict(out):
    steps = re.findall(r"Checking assertions in step (\d+)", out)
    if "Status: PASSED" in out:
        return "pass", None
    if "Status: FAILED" in out:
        return "fail", int(steps[-1]) if steps else None
    return "error", None


def ours(check, path, top, depth, prove, timeout):
    cmd = [check, path, "--top", top, "--json"]
    cmd += (["--prove", "--timeout", str(timeout)] if prove else
            ["--depth", str(depth), "--engine", "bmc"])
    seconds, p = timed(cmd, timeout + 30)
    if p is None:
        return seconds, "timeout", None
    try:
        problem = json.loads(p.stdout)["problems"][0]
    except (ValueError, KeyError, IndexError):
        return seconds, "error", None
    return seconds, problem["status"], problem.get("step")


def theirs(work, path, top, flow, depth, prove, timeout):
    smt2 = os.path.join(work, os.path.basename(path) + ".smt2")
    flow = flow.replace("prep -top top", "prep -top " + top)
    start = time.perf_counter()
    if not os.path.exists(smt2):
        subprocess.run(["yosys", "-q", "-p", flow.format(src=path, smt2=smt2)],
                       capture_output=True, timeout=timeout)
    front = time.perf_counter() - start
    seconds, p = timed(["yosys-smtbmc", "-s", "z3", "-t", str(depth), smt2],
                       timeout)
    if p is None:
        return None, "timeout", None
    status, step = smtbmc_verdict(p.stdout)
    total = front + seconds
    if prove and status == "pass":
        more, q = timed(["yosys-smtbmc", "-s", "z3", "-i", "-t", str(depth),
                         smt2], timeout)
        if q is None:
            return None, "timeout", None
        total += more
        status = "proved" if smtbmc_verdict(q.stdout)[0] == "pass" \
            else "not proved"
    return total, status, step


def agreement(mode, depth, a, b):
    """Whether the verdicts agree: a failure must be the other's at the same
    step (or lie beyond the depth that the other searched), a proof must not
    meet a failure; an undecided side agrees with anything but says so."""
    (sa, ka), (sb, kb) = a, b
    if sa == "fail" and ka >= depth and sb in ("pass", "not proved"):
        return "yes (the failure is beyond depth %d)" % depth
    if sa == "fail" and sb == "fail":
        return "yes" if ka == kb else "NO"
    undecided = ("timeout", "error", "unknown", "not proved")
    if sa in undecided or sb in undecided:
        if "fail" in (sa, sb) and sa not in undecided[:3] and \
                sb not in undecided[:3]:
            return "NO"
        if sa == "proved" and sb == "not proved":
            return "yes (k-induction does not reach it at this depth)"
        return "undecided (%s)" % ", ".join(
            side for side, status in (("ours", sa), ("smtbmc", sb))
            if status in undecided)
    if "fail" in (sa, sb):
        return "NO"
    return "yes"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--timeout", type=int, default=120)
    ap.add_argument("--report", action="store_true",
                    help="rewrite the section from results.json only")
    args = ap.parse_args()
    if args.report:
        with open(os.path.join(HERE, "results.json")) as f:
            results = json.load(f)
        for r in results["rows"]:
            r["agree"] = agreement(
                r["mode"], r["depth"], (r["ours_status"], r["ours_step"]),
                (r["smtbmc_status"], r["smtbmc_step"]))
        write_section(results["meta"], results["rows"])
        return 0
    check = os.path.join(os.path.abspath(args.build), "bin", "orvane-check")
    designs = [(n, d, v, "top", verilog.FLOW) for n, d, v in verilog.DESIGNS]
    arrays = verilog.FLOW.replace(" memory_map -formal;", "")
    for name, depth, flow in (("memory256", 12, verilog.FLOW),
                              ("memory256-arrays", 12, arrays),
                              ("fifo", 30, verilog.FLOW),
                              ("mac", 20, verilog.FLOW)):
        source = name.split("-")[0]
        with open(os.path.join(HERE, source + ".sv")) as f:
            designs.append((name, depth, f.read(), source, flow))
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for name, depth, text, top, flow in designs:
            path = os.path.join(work, name + ".sv")
            with open(path, "w") as f:
                f.write(text)
            for mode in ("bmc", "prove"):
                prove = mode == "prove"
                a = ours(check, path, top, depth, prove, args.timeout)
                b = theirs(work, path, top, flow, depth, prove,
                           args.timeout)
                row = {"design": name, "depth": depth, "mode": mode,
                       "ours": a[0], "ours_status": a[1], "ours_step": a[2],
                       "smtbmc": b[0], "smtbmc_status": b[1],
                       "smtbmc_step": b[2],
                       "agree": agreement(mode, depth, a[1:], b[1:])}
                rows.append(row)
                print("%-20s %-5s %6.2f %-8s %6s %-10s %s" % (
                    name, mode, a[0] or -1, a[1],
                    "%.2f" % b[0] if b[0] else "-", b[1], row["agree"]),
                    flush=True)
    meta = {"machine": "%s, %d cores, Python %s" % (
        platform.machine(), os.cpu_count(), platform.python_version()),
        "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "timeout": args.timeout}
    with open(os.path.join(HERE, "results.json"), "w") as f:
        json.dump({"meta": meta, "rows": rows}, f, indent=1)
    write_section(meta, rows)
    return 1 if any(r["agree"] == "NO" for r in rows) else 0


def verdict(status, step):
    return status if step is None else "%s at %d" % (status, step)


def write_section(meta, rows):
    def t(x):
        return "—" if x is None else "%.2f" % x
    lines = [SECTION, "",
             "Generated by `python3 bench/verilog/run.py` from "
             "`bench/verilog/results.json`.", "",
             "The Verilog differential table (test/btor2/verilog.py), a "
             "256-word memory (bench/verilog/memory256.sv; `-arrays`: "
             "yosys-smtbmc keeping it as an SMT array, without `memory_map`), "
             "a 16-entry FIFO and two multiply-accumulators (fifo.sv, mac.sv),"
             " each decided by "
             "`orvane-check` and by yosys-smtbmc on the usual open-source "
             "formal flow's model, at the same depth: bmc (`--engine bmc "
             "--depth N` beside `-t N`) and prove (`--prove` beside "
             "k-induction, `-t N` then `-i -t N`). Seconds are whole "
             "processes, wall clock, Yosys included on both sides, from one "
             "run on a machine shared with other builds and tests: the "
             "seconds of one design vary by up to three times between "
             "runs, the verdicts do not.", "",
             "- %s, %s; time limit %s s per run (—: none answered within "
             "it)" % (meta["machine"], meta["date"], meta.get("timeout", "?")),
             "",
             "| design | depth | mode | ours s | verdict | smtbmc s | verdict "
             "| agreement |", "|---|---|---|---|---|---|---|---|"]
    for r in rows:
        lines.append("| %s | %d | %s | %s | %s | %s | %s | %s |" % (
            r["design"], r["depth"], r["mode"], t(r["ours"]),
            verdict(r["ours_status"], r["ours_step"]), t(r["smtbmc"]),
            verdict(r["smtbmc_status"], r["smtbmc_step"]), r["agree"]))
    doc = os.path.join(ROOT, "docs", "performance.md")
    with open(doc) as f:
        text = f.read()
    section = "\n".join(lines) + "\n"
    if SECTION in text:
        start = text.index(SECTION)
        end = text.find("\n## ", start + 1)
        text = text[:start] + section + (text[end + 1:] if end >= 0 else "")
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(doc, "w") as f:
        f.write(text)


if __name__ == "__main__":
    sys.exit(main())
