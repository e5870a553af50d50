#!/usr/bin/env python3
"""Differential test of the SystemVerilog export against exhaustive answers.

Generates small `verif.formal` tests (combinational and with registers) and
`verif.bmc` problems from a seed, decides each one by enumeration in Python
with the SMT-LIB bit-vector semantics, exports them with orvane-translate and
decides them again with Yosys' formal flow. Verdicts and failing steps must
agree. When `orvane-check` is on the PATH its verdicts are compared too.

  differential.py --seed N --count K --work DIR
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import svtools  # noqa: E402

# --- Bit-vector semantics, as SMT-LIB defines them -------------------------


def mask(w):
    return (1 << w) - 1


def msb(x, w):
    return (x >> (w - 1)) & 1


def neg(x, w):
    return (-x) & mask(w)


def signed(x, w):
    return x - (1 << w) if msb(x, w) else x


def udiv(a, b, w):
    return mask(w) if b == 0 else a // b


def urem(a, b, w):
    return a if b == 0 else a % b


def sdiv(a, b, w):
    sa, sb = msb(a, w), msb(b, w)
    if not sa and not sb:
        return udiv(a, b, w)
    if sa and not sb:
        return neg(udiv(neg(a, w), b, w), w)
    if not sa and sb:
        return neg(udiv(a, neg(b, w), w), w)
    return udiv(neg(a, w), neg(b, w), w)


def srem(a, b, w):
    sa, sb = msb(a, w), msb(b, w)
    if not sa and not sb:
        return urem(a, b, w)
    if sa and not sb:
        return neg(urem(neg(a, w), b, w), w)
    if not sa and sb:
        return urem(a, neg(b, w), w)
    return neg(urem(neg(a, w), neg(b, w), w), w)


BINARY = {
    "addi": lambda a, b, w: (a + b) & mask(w),
    "subi": lambda a, b, w: (a - b) & mask(w),
    "muli": lambda a, b, w: (a * b) & mask(w),
    "andi": lambda a, b, w: a & b,
    "ori": lambda a, b, w: a | b,
    "xori": lambda a, b, w: a ^ b,
    "divui": udiv,
    "remui": urem,
    "divsi": sdiv,
    "remsi": srem,
    "shli": lambda a, b, w: (a << b) & mask(w) if b < w else 0,
    "shrui": lambda a, b, w: a >> b if b < w else 0,
    "shrsi": lambda a, b, w: (signed(a, w) >> b) & mask(w),
}

PREDICATES = {
    "eq": lambda a, b, w: a == b,
    "ne": lambda a, b, w: a != b,
    "ult": lambda a, b, w: a < b,
    "ule": lambda a, b, w: a <= b,
    "ugt": lambda a, b, w: a > b,
    "uge": lambda a, b, w: a >= b,
    "slt": lambda a, b, w: signed(a, w) < signed(b, w),
    "sle": lambda a, b, w: signed(a, w) <= signed(b, w),
    "sgt": lambda a, b, w: signed(a, w) > signed(b, w),
    "sge": lambda a, b, w: signed(a, w) >= signed(b, w),
}

# --- Random circuits --------------------------------------------------------


class Circuit:
    """Builds the operations of one body and a Python evaluator beside
    them."""

    def __init__(self, rng, width, leaves):
        self.rng, self.width, self.leaves = rng, width, leaves
        self.lines, self.count = [], 0

    def fresh(self):
        self.count += 1
        return "%%v%d" % self.count

    def value(self, depth):
        """An expression of the circuit's width: (SSA name, evaluator)."""
        rng, w = self.rng, self.width
        choice = rng.random()
        if depth == 0 or choice < 0.2:
            if rng.random() < 0.25:
                c = rng.randrange(1 << w)
                name = self.fresh()
                self.lines.append("%s = hw.constant %d : i%d" %
                                  (name, signed(c, w), w))
                return name, lambda env, c=c: c
            leaf = rng.choice(self.leaves)
            return "%" + leaf, lambda env, leaf=leaf: env[leaf]
        if choice < 0.75:
            op = rng.choice(sorted(BINARY))
            a, fa = self.value(depth - 1)
            b, fb = self.value(depth - 1)
            name = self.fresh()
            self.lines.append("%s = arith.%s %s, %s : i%d" % (name, op, a, b, w))
            f = BINARY[op]
            return name, lambda env: f(fa(env), fb(env), w)
        if choice < 0.85:
            c, fc = self.condition(depth - 1)
            a, fa = self.value(depth - 1)
            b, fb = self.value(depth - 1)
            name = self.fresh()
            self.lines.append("%s = arith.select %s, %s, %s : i%d" %
                              (name, c, a, b, w))
            return name, lambda env: fa(env) if fc(env) else fb(env)
        # A round trip through a wider type: extension, an operation there,
        # truncation back.
        a, fa = self.value(depth - 1)
        kind = rng.choice(["extui", "extsi"])
        wide, op = w + 2, rng.choice(["addi", "muli", "shrsi", "divsi"])
        ext, mid, back = self.fresh(), self.fresh(), self.fresh()
        self.lines += [
            "%s = arith.%s %s : i%d to i%d" % (ext, kind, a, w, wide),
            "%s = arith.%s %s, %s : i%d" % (mid, op, ext, ext, wide),
            "%s = arith.trunci %s : i%d to i%d" % (back, mid, wide, w),
        ]

        def f(env):
            x = fa(env)
            x = x | (mask(wide) ^ mask(w)) if kind == "extsi" and msb(x, w) else x
            return BINARY[op](x, x, wide) & mask(w)

        return back, f

    def condition(self, depth):
        pred = self.rng.choice(sorted(PREDICATES))
        a, fa = self.value(depth)
        b, fb = self.value(depth)
        name = self.fresh()
        self.lines.append("%s = arith.cmpi %s, %s, %s : i%d" %
                          (name, pred, a, b, self.width))
        f, w = PREDICATES[pred], self.width
        return name, lambda env: f(fa(env), fb(env), w)


def not_equal(c, leaf):
    """`leaf != K` for a random constant K."""
    k = c.rng.randrange(1 << c.width)
    kname, name = c.fresh(), c.fresh()
    c.lines += ["%s = hw.constant %d : i%d" % (kname, signed(k, c.width), c.width),
                "%s = arith.cmpi ne, %%%s, %s : i%d" % (name, leaf, kname, c.width)]
    return name, lambda env: env[leaf] != k


def body(lines, indent="  "):
    return "".join(indent + line + "\n" for line in lines)


def formal_comb(rng, name):
    w = rng.choice([2, 3])
    c = Circuit(rng, w, ["x", "y"])
    c.lines += ["%%x = verif.symbolic_value : i%d" % w,
                "%%y = verif.symbolic_value : i%d" % w]
    assume = c.condition(1) if rng.random() < 0.4 else None
    if assume:
        c.lines.append("verif.assume %s : i1" % assume[0])
    envs = [{"x": x, "y": y} for x in range(1 << w) for y in range(1 << w)]
    envs = [env for env in envs if not assume or assume[1](env)]
    if rng.random() < 0.3:
        check = c.condition(2)
    else:
        # E != K, with K a value that E never takes about half the time: the
        # verdict then depends on every value E takes.
        e, fe = c.value(3)
        taken = {fe(env) for env in envs}
        missed = sorted(set(range(1 << w)) - taken)
        k = (rng.choice(missed) if missed and rng.random() < 0.6
             else rng.randrange(1 << w))
        kname, check = c.fresh(), c.fresh()
        c.lines += ["%s = hw.constant %d : i%d" % (kname, signed(k, w), w),
                    "%s = arith.cmpi ne, %s, %s : i%d" % (check, e, kname, w)]
        check = (check, lambda env: fe(env) != k)
    c.lines.append('verif.assert %s label "check" : i1' % check[0])
    text = "verif.formal @%s {} {\n%s}\n" % (name, body(c.lines))
    holds = all(check[1](env) for env in envs)
    return text, 1, ("pass", None) if holds else ("fail", 0)


def formal_seq(rng, name):
    w = rng.choice([2, 3])
    depth = rng.randrange(2, 6)
    init = rng.randrange(1 << w)
    c = Circuit(rng, w, ["x", "r"])
    c.lines += ["%clk = seq.const_clock low",
                "%%x = verif.symbolic_value : i%d" % w]
    nxt = c.value(2)
    c.lines.append("%%r = seq.compreg %s, %%clk initial %d : i%d" %
                   (nxt[0], signed(init, w), w))
    check = c.condition(1) if rng.random() < 0.4 else not_equal(c, "r")
    c.lines.append('verif.assert %s label "check" : i1' % check[0])
    text = "verif.formal @%s {depth = %d : i64} {\n%s}\n" % (
        name, depth, body(c.lines))
    first = None
    for x in range(1 << w):
        r = init
        for step in range(depth):
            env = {"x": x, "r": r}
            if not check[1](env):
                first = step if first is None else min(first, step)
                break
            r = nxt[1](env)
    return text, depth, ("pass", None) if first is None else ("fail", first)


def bmc(rng):
    w = rng.choice([2, 3])
    bound = rng.randrange(1, 8)
    high = rng.random() < 0.3
    toggles = rng.random() < 0.85
    initial = rng.randrange(1 << w) if rng.random() < 0.8 else None
    c = Circuit(rng, w, ["in", "r"])
    nxt = c.value(2)
    assume = c.condition(0) if rng.random() < 0.3 else None
    if assume:
        c.lines.append("verif.assume %s : i1" % assume[0])
    check = c.condition(1) if rng.random() < 0.4 else not_equal(c, "r")
    edge = rng.choice([None, None, "posedge", "negedge", "edge"])
    if edge:
        c.lines.append("%level = seq.from_clock %clk")
        c.lines.append('verif.clocked_assert %s, %s %%level label "check" : i1'
                       % (check[0], edge))
    else:
        c.lines.append('verif.assert %s label "check" : i1' % check[0])
    c.lines.append("verif.yield %s : i%d" % (nxt[0], w))
    text = ("verif.bmc bound %d num_regs 1 initial_values [%s] init {\n"
            "  %%c = seq.const_clock %s\n  verif.yield %%c : !seq.clock\n"
            "} loop {\n^bb0(%%c: !seq.clock):\n%s}"
            " circuit {\n^bb0(%%clk: !seq.clock, %%in: i%d, %%r: i%d):\n%s}\n") % (
        bound, "unit" if initial is None else "%d : i%d" % (signed(initial, w), w),
        "high" if high else "low",
        "  %n = seq.clock_inv %c\n  verif.yield %n : !seq.clock\n" if toggles
        else "  verif.yield %c : !seq.clock\n",
        w, w, body(c.lines))

    def level(k):
        return int(high) ^ (k & 1 if toggles else 0)

    def active(k):
        if edge is None:
            return True
        if k == 0:
            return False
        rose, fell = level(k) > level(k - 1), level(k) < level(k - 1)
        return {"posedge": rose, "negedge": fell, "edge": rose or fell}[edge]

    states = set(range(1 << w)) if initial is None else {initial}
    for k in range(bound):
        runs = [({"in": i, "r": r}) for r in states for i in range(1 << w)]
        runs = [env for env in runs if not assume or assume[1](env)]
        if active(k) and any(not check[1](env) for env in runs):
            return text, bound, ("fail", k)
        rises = level(k) == 0 and level(k + 1) == 1
        states = {nxt[1](env) if rises else env["r"] for env in runs}
    return text, bound, ("pass", None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.work, exist_ok=True)

    problems = []  # (SystemVerilog module, steps, expected)
    texts = []
    for i in range(args.count):
        text, steps, expected = formal_comb(rng, "comb%d" % i)
        problems.append(("comb%d" % i, steps, expected))
        texts.append(text)
        text, steps, expected = formal_seq(rng, "seq%d" % i)
        problems.append(("seq%d" % i, steps, expected))
        texts.append(text)
    for i in range(args.count):
        text, steps, expected = bmc(rng)
        problems.append(("bmc_%d" % i, steps, expected))
        texts.append(text)

    source = os.path.join(args.work, "problems.mlir")
    with open(source, "w") as f:
        f.write("".join(texts))
    exported = os.path.join(args.work, "problems.sv")
    subprocess.run(["orvane-translate", "--export-verilog", source, "-o",
                    exported], check=True)
    model = os.path.join(args.work, "problems.smt2")
    svtools.smt2(exported, model)

    def yosys_verdict(problem):
        status, step, _ = svtools.smtbmc(model, problem[0], problem[1])
        return status, step

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        verdicts = list(pool.map(yosys_verdict, problems))

    checker = shutil.which("orvane-check")
    checked = None
    if checker:
        proc = subprocess.run([checker, "--json", source], capture_output=True,
                              text=True)
        # A proof is also a pass of the bound.
        checked = [("pass" if p["status"] == "proved" else p["status"],
                    p.get("step"))
                   for p in json.loads(proc.stdout)["problems"]]

    mismatches = 0
    for index, (problem, verdict) in enumerate(zip(problems, verdicts)):
        name, _, expected = problem
        line = "%s %s" % (name, "PASS" if expected[0] == "pass" else
                          "FAIL step %d" % expected[1])
        if verdict != expected:
            mismatches += 1
            line += "  MISMATCH: yosys %s" % (verdict,)
        if checked is not None:
            theirs = checked[index]
            # A combinational test has no steps to compare.
            sequential = not name.startswith("comb")
            if theirs[0] != expected[0] or (
                    sequential and expected[0] == "fail" and
                    theirs[1] != expected[1]):
                mismatches += 1
                line += "  MISMATCH: orvane-check %s" % (theirs,)
        print(line)
    fails = sum(1 for _, _, e in problems if e[0] == "fail")
    print("%d problems, %d failing, %d mismatches%s" % (
        len(problems), fails, mismatches,
        "" if checked is not None else " (orvane-check not found: skipped)"))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
