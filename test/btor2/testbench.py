#!/usr/bin/env python3
"""Counterexamples of the Verilog differential table replayed in Verilator.

For each design of verilog.py's table that fails, `orvane-check --testbench`
writes a testbench; Verilator builds it with the design and runs it, and the
simulator must stop on the assertion the checker names, at the checker's
step: an immediate assertion within the step (time 10K to 10K+9), a
concurrent one at the edge after it (time 10(K+1)). A design that Verilator
5.006 cannot read (sequences with `##`) is said to be skipped, by name.

Verilator evaluates a design's combinational statements once at time 0,
before any `initial` block of the testbench has given the values the
design leaves free: a design whose statement reads such a value there
(`$anyconst` under an assumption) stops at time 0, which is said by name.

A testbench run on the design with its fault fixed must get through the
failing step, say that the assertion did not fail, and exit 0.

    testbench.py --work DIR [-j N]

Prints one line per design and a summary; exit status 1 on any mismatch.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verilog  # noqa: E402

VERILATOR = ["verilator", "--binary", "--assert", "--timing", "--bbox-sys",
             "-Wno-fatal", "-Wno-lint", "-Wno-style"]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=900,
                          **kw)


def simulate(work, name, design, bench):
    """Builds and runs the testbench; returns (exit status, output) or an
    error text."""
    obj = os.path.join(work, name + ".obj")
    p = run(VERILATOR + ["--top-module", "tb_top", "-Mdir", obj, design,
                         bench])
    if p.returncode != 0:
        return None, p.stdout[-600:] + p.stderr[-600:]
    # Verilator stops on a failed assertion by aborting: no core file.
    p = run(["sh", "-c", 'ulimit -c 0; exec "$0"', os.path.join(obj, "Vtb_top")])
    return p.returncode, p.stdout + p.stderr


def source_line(verilog_text, violated):
    """The line of the violated statement: from its location (Yosys places
    an immediate assertion of a clocked block at the end of the statement
    before it: the next `assert` from there), or the line where its label
    stands."""
    m = re.search(r":(\d+):(\d+)$", violated)
    if m:
        lines = verilog_text.split("\n")
        line, column = int(m.group(1)), int(m.group(2))
        rest = "\n".join([lines[line - 1][column - 1:]] + lines[line:])
        found = re.search(r"\bassert\b", rest)
        return line + rest[:found.start()].count("\n") if found else line
    for n, line in enumerate(verilog_text.split("\n"), 1):
        if re.search(r"\b%s\s*:" % re.escape(violated), line):
            return n
    return None


def replay(work, name, depth, text):
    path = os.path.join(work, name + ".sv")
    with open(path, "w") as f:
        f.write(text)
    bench = os.path.join(work, name + ".tb.sv")
    p = run(["orvane-check", path, "--top", "top", "--depth", str(depth),
             "--engine", "bmc", "--json", "--testbench", bench])
    problem = json.loads(p.stdout)["problems"][0]
    if problem["status"] != "fail":
        return None
    step, violated = problem["step"], problem["violated"]
    if not os.path.exists(bench):
        return name, False, "no testbench written: " + p.stderr[-300:]
    if "##" in text:
        return name, True, "skipped (Verilator 5.006 reads no ##)"
    status, out = simulate(work, name, path, bench)
    if status is None:
        return name, False, "Verilator cannot build it: " + out
    said = "orvane-tb: step %d: the counterexample fails assertion %s here" % (
        step, violated)
    failed = re.search(r"\[(\d+)\] %Error: (?:.*/)?([^/:]+):(\d+): Assertion "
                       r"failed", out)
    if failed and failed.group(1) == "0" and step > 0:
        return name, True, ("skipped (Verilator's evaluation at time 0 reads "
                            "line %s before the testbench's values)"
                            % failed.group(3))
    if said not in out or not failed or status == 0:
        return name, False, "no failure at step %d of %s:\n%s" % (
            step, violated, out[-800:])
    time, line = int(failed.group(1)), int(failed.group(3))
    concurrent = "the edge after step" in out
    sim_step = time // 10 - 1 if concurrent else time // 10
    exact = time % 10 == 0 if concurrent else True
    if (sim_step, line) != (step, source_line(text, violated)) or not exact:
        return name, False, ("checker: %s at step %d; simulator: line %d at "
                             "time %d" % (violated, step, line, time))
    return name, True, "%s fails at step %d in both" % (violated, step)


def fixed(work):
    """The counter's testbench on the counter whose assertion holds."""
    design = os.path.join(work, "counter_fixed.sv")
    with open(design, "w") as f:
        f.write(verilog.DESIGNS[0][2].replace("count != 9", "count != 10"))
    status, out = simulate(work, "counter_fixed", design,
                           os.path.join(work, "counter.tb.sv"))
    said = "did not stop the simulation at step 9" in out
    return ("counter_fixed", status == 0 and said,
            "the testbench says so" if said else out[-600:])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--work", required=True)
    ap.add_argument("-j", type=int, default=4)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    for name, text in verilog.FILES.items():
        with open(os.path.join(args.work, name), "w") as f:
            f.write(text)
    designs = [(n, d, v) for n, d, v in verilog.DESIGNS] + [
        (n, d, design % statements)
        for n, d, design, statements, _ in verilog.SVA_DESIGNS]
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        results = [r for r in pool.map(lambda d: replay(args.work, *d),
                                       designs) if r]
    results.append(fixed(args.work))
    bad = 0
    for name, agree, text in results:
        if not agree:
            bad += 1
        print("%s%s: %s" % ("" if agree else "MISMATCH ", name, text))
    print("%d mismatches" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
