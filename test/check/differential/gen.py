#!/usr/bin/env python3
"""Differential check of orvane-check against yosys-smtbmc.

From one random description per design (seeded, so a run is reproducible)
this writes an `hw.module @top` for `orvane-check --module top --depth N` and
its Verilog twin for yosys, decides both and compares the verdict and the
first failing cycle. Cycle k of the module is step k of yosys-smtbmc: both
show the registers' initial values at cycle 0 and take the next values at
every tick.

    gen.py --orvane-check build/bin/orvane-check --seed 1 --count 24 --work DIR

Exit status 1 when any design disagrees (each one is listed with its files).
The benchmark imports `describe`, `write_design` and the runners from here.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys

W_OPS = ["add", "sub", "mul", "and", "or", "xor", "shl", "lshr", "ashr"]
CMP_OPS = ["eq", "ne", "ult", "ule", "ugt", "uge", "slt", "sle", "sgt", "sge"]
B_OPS = ["and", "or", "xor"]


class Design:
    """Inputs, registers, a list of nodes in dependency order, statements.

    A node is (name, kind, op, args) with kind "w" (the design's width) or
    "b" (one bit); a register is (name, initial or None, next node).
    """

    def __init__(self, name, width, depth):
        self.name = name
        self.width = width
        self.depth = depth
        self.inputs = []
        self.registers = []
        self.nodes = []
        self.asserts = []
        self.assumes = []


def describe(rng, name, width, depth, inputs, registers, nodes,
             assumptions=True, hold=False, ops=W_OPS):
    """A random design: `nodes` operations over `inputs` inputs and
    `registers` registers of `width` bits, one to three assertions and
    sometimes an assumption on the inputs; `ops` are the word operations
    to draw from. With `hold`, the assertions are
    limits that the counting registers cannot pass within `depth` cycles
    (where the width leaves room), so that an engine must go through every
    cycle."""
    d = Design(name, width, depth)
    mask = (1 << width) - 1
    d.inputs = ["i%d" % i for i in range(inputs)]
    regs = ["r%d" % i for i in range(registers)]
    words = d.inputs + regs
    bits = []
    counter = [0]

    def fresh():
        counter[0] += 1
        return "t%d" % counter[0]

    def add(kind, op, *args):
        n = fresh()
        d.nodes.append((n, kind, op, list(args)))
        (words if kind == "w" else bits).append(n)
        return n

    def small():
        return add("w", "const", rng.randint(0, min(mask, 3)))

    def pick(pool):
        # Recent values more often, so that expressions grow deep.
        return pool[min(len(pool) - 1, int(len(pool) * rng.random() ** 0.5))]

    for _ in range(nodes):
        r = rng.random()
        if r < 0.45:
            op = rng.choice(ops)
            b = small() if op in ("shl", "lshr", "ashr") and rng.random() < 0.6 \
                else pick(words)
            add("w", op, pick(words), b)
        elif r < 0.55:
            add("w", "const", rng.randint(0, mask))
        elif r < 0.75 and bits:
            add("w", "mux", pick(bits), pick(words), pick(words))
        elif r < 0.92:
            add("b", "cmp", rng.choice(CMP_OPS), pick(words), pick(words))
        elif bits:
            if rng.random() < 0.3:
                add("b", "not", pick(bits))
            else:
                add("b", rng.choice(B_OPS), pick(bits), pick(bits))

    # Registers: some count under a condition, so that failures come late;
    # the others take any value of the logic.
    counting = []
    for reg in regs:
        # None: no initial value, any value at cycle 0.
        init = rng.randint(0, mask) if rng.random() < 0.25 else 0
        if not hold and rng.random() < 0.1:
            init = None
        if bits and rng.random() < 0.5:
            inc = add("w", "add", reg, small())
            nxt = add("w", "mux", pick(bits), inc, reg)
            counting.append((reg, init))
        elif rng.random() < 0.3:
            nxt = add("w", "add", reg, small())
            counting.append((reg, init))
        else:
            nxt = pick(words[len(d.inputs):] or words)
        d.registers.append((reg, init, nxt))

    if hold and counting:
        for reg, init in rng.sample(counting, min(3, len(counting))):
            limit = min(mask, init + 3 * depth + 1)
            d.asserts.append(add("b", "cmp", "ule", reg,
                                 add("w", "const", limit)))
        return d

    # Mostly limits on registers that hold at the start, the counting ones
    # first, so that failures come at any cycle and not only at the first.
    for _ in range(rng.randint(1, 3)):
        if d.registers and rng.random() < 0.8:
            pool = d.registers
            if rng.random() < 0.7:
                pool = [r for r in d.registers if r[:2] in counting] or pool
            reg, init, _ = rng.choice(pool)
            init = init or 0
            limit = rng.randint(init, min(mask, init + 2 * depth))
            if limit == init:
                prop = add("b", "cmp", "uge", reg, add("w", "const", init))
            else:
                prop = add("b", "cmp", rng.choice(["ne", "ult"]), reg,
                           add("w", "const", limit))
        elif bits:
            prop = pick(bits)
        else:
            prop = add("b", "cmp", "eq", pick(words), pick(words))
        d.asserts.append(prop)
    if assumptions and d.inputs and rng.random() < 0.3:
        c = add("w", "const", rng.randint(0, mask))
        d.assumes.append(add("b", "cmp", rng.choice(["ne", "ule", "uge"]),
                             rng.choice(d.inputs), c))
    return d


def to_mlir(d):
    t = "i%d" % d.width
    args = ", ".join(["%clk: !seq.clock"] + ["%%%s: %s" % (i, t) for i in d.inputs])
    out = ["hw.module @top {", "^bb0(%s):" % args, "  %true = hw.constant true"]
    for reg, init, nxt in d.registers:
        initial = "" if init is None else " initial %d" % init
        out.append("  %%%s = seq.compreg %%%s, %%clk%s : %s"
                   % (reg, nxt, initial, t))
    arith = {"add": "addi", "sub": "subi", "mul": "muli", "and": "andi",
             "or": "ori", "xor": "xori", "shl": "shli", "lshr": "shrui",
             "ashr": "shrsi"}
    for name, kind, op, a in d.nodes:
        ty = t if kind == "w" else "i1"
        if op == "const":
            out.append("  %%%s = hw.constant %d : %s" % (name, a[0], t))
        elif op == "cmp":
            out.append("  %%%s = arith.cmpi %s, %%%s, %%%s : %s"
                       % (name, a[0], a[1], a[2], t))
        elif op == "mux":
            out.append("  %%%s = arith.select %%%s, %%%s, %%%s : %s"
                       % (name, a[0], a[1], a[2], t))
        elif op == "not":
            out.append("  %%%s = arith.xori %%%s, %%true : i1" % (name, a[0]))
        else:
            out.append("  %%%s = arith.%s %%%s, %%%s : %s"
                       % (name, arith[op], a[0], a[1], ty))
    for i, p in enumerate(d.asserts):
        out.append('  verif.assert %%%s label "a%d" : i1' % (p, i))
    for p in d.assumes:
        out.append("  verif.assume %%%s : i1" % p)
    out.append("}")
    return "\n".join(out) + "\n"


def to_verilog(d):
    w = d.width
    rng = "[%d:0] " % (w - 1)
    ports = ", ".join(["input clk"] + ["input %s%s" % (rng, i) for i in d.inputs])
    out = ["module top(%s);" % ports]
    for reg, init, _ in d.registers:
        initial = "" if init is None else " = %d'd%d" % (w, init)
        out.append("  reg %s%s%s;" % (rng, reg, initial))
    infix = {"add": "+", "sub": "-", "mul": "*", "and": "&", "or": "|",
             "xor": "^", "shl": "<<", "lshr": ">>"}
    cmp = {"eq": "==", "ne": "!=", "ult": "<", "ule": "<=", "ugt": ">",
           "uge": ">="}
    for name, kind, op, a in d.nodes:
        decl = "wire %s%s" % (rng if kind == "w" else "", name)
        if op == "const":
            e = "%d'd%d" % (w, a[0])
        elif op == "cmp":
            if a[0] in cmp:
                e = "%s %s %s" % (a[1], cmp[a[0]], a[2])
            else:
                e = "$signed(%s) %s $signed(%s)" % (
                    a[1], {"slt": "<", "sle": "<=", "sgt": ">", "sge": ">="}[a[0]],
                    a[2])
        elif op == "mux":
            e = "%s ? %s : %s" % tuple(a)
        elif op == "not":
            e = "!%s" % a[0]
        elif op == "ashr":
            e = "$signed(%s) >>> %s" % tuple(a)
        else:
            e = "%s %s %s" % (a[0], infix[op], a[1])
        out.append("  %s = %s;" % (decl, e))
    if d.registers:
        out.append("  always @(posedge clk) begin")
        for reg, _, nxt in d.registers:
            out.append("    %s <= %s;" % (reg, nxt))
        out.append("  end")
    out.append("  always @* begin")
    for p in d.asserts:
        out.append("    assert(%s);" % p)
    for p in d.assumes:
        out.append("    assume(%s);" % p)
    out.append("  end")
    out.append("endmodule")
    return "\n".join(out) + "\n"


def write_design(d, work):
    base = os.path.join(work, d.name)
    with open(base + ".mlir", "w") as f:
        f.write(to_mlir(d))
    with open(base + ".v", "w") as f:
        f.write(to_verilog(d))
    return base


def run_orvane(check, base, depth, extra=(), keep_proved=False):
    """(verdict, failing cycle) of orvane-check. A proof is also a pass of
    the depth, and reads as one unless `keep_proved`."""
    p = subprocess.run([check, base + ".mlir", "--module", "top", "--depth",
                        str(depth), "--json", *extra],
                       capture_output=True, text=True)
    try:
        problem = json.loads(p.stdout)["problems"][0]
        # Undecided (status 2) only by running out of time.
        if p.returncode not in (0, 1) and problem["status"] != "unknown":
            raise ValueError
    except (ValueError, KeyError, IndexError):
        return ("error: " + (p.stdout + p.stderr).strip()[-400:], None)
    status = problem["status"]
    if status == "proved" and not keep_proved:
        status = "pass"
    return (status, problem.get("step"))


def yosys_smt2(base):
    subprocess.run(["yosys", "-q", "-p",
                    "read_verilog -formal %s.v; prep -top top; async2sync; "
                    "dffunmap; write_smt2 -wires %s.smt2" % (base, base)],
                   check=True, capture_output=True)
    return base + ".smt2"


def run_smtbmc(smt2, depth):
    """(verdict, failing step) of yosys-smtbmc on the design's SMT-LIB."""
    p = subprocess.run(["yosys-smtbmc", "-s", "z3", "-t", str(depth), smt2],
                       capture_output=True, text=True)
    steps = re.findall(r"Checking assertions in step (\d+)", p.stdout)
    if "Status: PASSED" in p.stdout:
        return ("pass", None)
    if "BMC failed!" in p.stdout and steps:
        return ("fail", int(steps[-1]))
    return ("error: " + p.stdout.strip()[-400:], None)


def check_one(args, index):
    rng = random.Random("%d/%d" % (args.seed, index))
    width = rng.choice([1, 2, 3, 4, 8, 8, 12, 16, 32])
    depth = rng.randint(3, 12)
    d = describe(rng, "design%03d" % index, width, depth,
                 inputs=rng.randint(1, 3), registers=rng.randint(1, 4),
                 nodes=rng.randint(4, 16))
    base = write_design(d, args.work)
    ours = run_orvane(args.orvane_check, base, depth, keep_proved=True)
    try:
        theirs = run_smtbmc(yosys_smt2(base), depth)
    except subprocess.CalledProcessError as e:
        theirs = ("error: yosys: " + e.stderr.decode()[-400:], None)
    # Without a bound: a proof must be a pass of the depth for yosys too,
    # and a failure the same shortest one, or one beyond the depth.
    unbounded = run_orvane(args.orvane_check, base, depth,
                           ("--prove", "--timeout", "3"), keep_proved=True)
    if unbounded[0] == "proved":
        consistent = theirs[0] == "pass" and ours[0] in ("pass", "proved")
    elif unbounded[0] == "fail":
        consistent = (unbounded == theirs if theirs[0] == "fail"
                      else unbounded[1] >= depth)
    else:
        consistent = unbounded[0] == "unknown"
    if not consistent:
        ours = (ours[0] + " (unbounded: %s@%s)" % unbounded, ours[1])
    return base, depth, ours, theirs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--orvane-check", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=24)
    ap.add_argument("--work", required=True)
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda i: check_one(args, i), range(args.count)))
    bad = 0
    tally = {}
    for base, depth, ours, theirs in results:
        key = ours[0] if ours[1] is None else "fail@%d" % ours[1]
        tally[key] = tally.get(key, 0) + 1
        verdict = ("pass" if ours[0] == "proved" else ours[0], ours[1])
        if verdict != theirs or ours[0].startswith("error"):
            bad += 1
            print("MISMATCH %s (depth %d): orvane-check %s, yosys-smtbmc %s"
                  % (base, depth, ours, theirs))
    print("%d designs, %d agree; verdicts: %s" % (
        len(results), len(results) - bad,
        ", ".join("%s %d" % kv for kv in sorted(tally.items()))))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
