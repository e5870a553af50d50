#!/usr/bin/env python3
"""Runs exported SystemVerilog through Verilator and Yosys for the tests.

  svtools.py lint FILE.sv
      Verilator's lint with every warning, then Yosys' reader for synthesis
      and for the formal flow. Exits non-zero with the tools' messages when
      one of them rejects the file.

  svtools.py bmc FILE.sv TOP STEPS
      Yosys' formal flow on module TOP for STEPS steps; prints `PASS` or
      `FAIL step K LABEL...`.
"""
import os
import re
import subprocess
import sys
import tempfile

# Warnings that the exported designs themselves cause, not the export:
# - DECLFILENAME, MULTITOP: one file holds every module of the input, each a
#   top of its own, none named after the file;
# - UNUSEDSIGNAL: a module has no outputs, so values that feed no statement
#   are unused.
LINT_WAIVERS = ["-Wno-DECLFILENAME", "-Wno-MULTITOP", "-Wno-UNUSEDSIGNAL"]


def run(args):
    proc = subprocess.run(args, capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


# Random designs also compare values that Verilator finds constant.
RANDOM_DESIGN_WAIVERS = ["-Wno-UNSIGNED", "-Wno-CMPCONST"]


def lint(path, waivers=()):
    steps = [
        ["verilator", "--lint-only", "-Wall", "--timing"] + LINT_WAIVERS +
        list(waivers) + [path],
        ["yosys", "-q", "-p", "read_verilog -sv " + path],
        ["yosys", "-q", "-p", "read_verilog -sv -formal " + path + "; prep"],
    ]
    for args in steps:
        code, out = run(args)
        if code != 0:
            sys.stderr.write(" ".join(args) + "\n" + out)
            return 1
    print("lint clean")
    return 0


def lint_or_exit(path):
    """Stops the calling script when a tool rejects `path`, a file of random
    designs."""
    if lint(path, RANDOM_DESIGN_WAIVERS) != 0:
        raise SystemExit("the exported file does not lint")


def smt2(path, out):
    """Writes the formal model of every module in `path` to `out`."""
    code, text = run(["yosys", "-q", "-p",
                      "read_verilog -sv -formal %s; prep; clk2fflogic; "
                      "write_smt2 -wires %s" % (path, out)])
    if code != 0:
        raise SystemExit("yosys failed:\n" + text)


def smt2_per_module(path, outdir, tops):
    """Writes the formal model of each module of `tops` (with the modules it
    instantiates) to its own file in `outdir`, all from one Yosys run, and
    returns the files by module. yosys-smtbmc reads the whole of the model
    it is given, so a model per module keeps each run short."""
    os.makedirs(outdir, exist_ok=True)
    script = ["read_verilog -sv -formal %s; prep; clk2fflogic; "
              "design -stash all" % path]
    models = {}
    for top in tops:
        models[top] = os.path.join(outdir, top + ".smt2")
        script.append("design -load all; hierarchy -top %s; "
                      "write_smt2 -wires %s" % (top, models[top]))
    code, text = run(["yosys", "-q", "-p", "; ".join(script)])
    if code != 0:
        raise SystemExit("yosys failed:\n" + text)
    return models


def smtbmc(model, top, steps):
    """The verdict of `steps` steps of `top`: ("pass", None, []) or
    ("fail", step, labels)."""
    code, text = run(["yosys-smtbmc", "-s", "z3", "-m", top, "-t", str(steps),
                      model])
    if "Status: PASSED" in text:
        return ("pass", None, [])
    if "Status: FAILED" not in text:
        raise SystemExit("yosys-smtbmc gave no verdict:\n" + text)
    checked = re.findall(r"Checking assertions in step (\d+)", text)
    labels = re.findall(r"Assert failed in \S+: (\S+)", text)
    return ("fail", int(checked[-1]), sorted(labels))


def main(argv):
    if argv[1] == "lint":
        return lint(argv[2])
    if argv[1] == "bmc":
        with tempfile.TemporaryDirectory() as tmp:
            model = os.path.join(tmp, "model.smt2")
            smt2(argv[2], model)
            status, step, labels = smtbmc(model, argv[3], int(argv[4]))
        print("PASS" if status == "pass" else
              "FAIL step %d %s" % (step, " ".join(labels)))
        return 0
    raise SystemExit("unknown command " + argv[1])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
