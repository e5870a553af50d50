#!/usr/bin/env python3
"""Differential test of the SystemVerilog export against exhaustive answers.

Generates small `verif.formal` tests (combinational and with registers),
`verif.bmc` problems and a table of clock sources from a seed, decides each
one by enumeration in Python with the SMT-LIB bit-vector semantics and the
clock rules of designs, exports them with orvane-translate and decides them
again with Yosys' formal flow. Verdicts and failing steps must agree. When
`orvane-check` is on the PATH its verdicts are compared too.

The clock table crosses, in designs (`hw.module`) and sequential formal
tests, the clock of a register (the design clock, chains of conversions of
it, constant clocks, clocks made from a signal, inverted or not) with the
clock of a statement (the same sources seen through `seq.from_clock`, plain
signals, or none) and its edge, with registers starting at the value that
the assertion rules out (so that a statement checked at step 0 fails there)
or elsewhere.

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
    c.lines += ["%clk = verif.symbolic_value : !seq.clock",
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


# --- Clock sources ----------------------------------------------------------
#
# Each source is (name, lines, value, kind, signal, inverted): `lines`
# define the clock `value` (a clock for a register, an i1 for a statement)
# from the design clock %clk, the toggling register %t (0, 1, 0, ... on the
# design clock) and the signal %s (an input of a design, fresh at every
# cycle; a symbolic value of a formal test). `kind` is "design", "const" or
# "signal" (of `signal`, inverted when `inverted`).

REGISTER_CLOCKS = [
    ("clk", [], "%clk", "design", None, False),
    ("inv(inv(clk))", ["%rc0 = seq.clock_inv %clk",
                       "%rck = seq.clock_inv %rc0"],
     "%rck", "design", None, False),
    ("to_clock(from_clock(clk))",
     ["%rc0 = seq.from_clock %clk", "%rck = seq.to_clock %rc0"],
     "%rck", "design", None, False),
    ("const low", ["%rck = seq.const_clock low"], "%rck", "const", None, False),
    ("const high", ["%rck = seq.const_clock high"], "%rck", "const", None,
     False),
    ("inv(const low)", ["%rc0 = seq.const_clock low",
                        "%rck = seq.clock_inv %rc0"],
     "%rck", "const", None, False),
    ("to_clock(s)", ["%rck = seq.to_clock %s"], "%rck", "signal", "s", False),
    ("inv(to_clock(s))", ["%rc0 = seq.to_clock %s",
                          "%rck = seq.clock_inv %rc0"],
     "%rck", "signal", "s", True),
    ("to_clock(t)", ["%rck = seq.to_clock %t"], "%rck", "signal", "t", False),
    ("to_clock(from_clock(inv(to_clock(t))))",
     ["%rc0 = seq.to_clock %t", "%rc1 = seq.clock_inv %rc0",
      "%rc2 = seq.from_clock %rc1", "%rck = seq.to_clock %rc2"],
     "%rck", "signal", "t", True),
]

STATEMENT_CLOCKS = [
    ("from_clock(clk)", ["%sck = seq.from_clock %clk"], "%sck", "design",
     None, False),
    ("from_clock(inv(clk))", ["%sc0 = seq.clock_inv %clk",
                              "%sck = seq.from_clock %sc0"],
     "%sck", "design", None, True),
    ("from_clock(to_clock(from_clock(clk)))",
     ["%sc0 = seq.from_clock %clk", "%sc1 = seq.to_clock %sc0",
      "%sck = seq.from_clock %sc1"], "%sck", "design", None, False),
    ("from_clock(const low)", ["%sc0 = seq.const_clock low",
                               "%sck = seq.from_clock %sc0"],
     "%sck", "const", None, False),
    ("from_clock(inv(const high))",
     ["%sc0 = seq.const_clock high", "%sc1 = seq.clock_inv %sc0",
      "%sck = seq.from_clock %sc1"], "%sck", "const", None, False),
    ("s", [], "%s", "signal", "s", False),
    ("from_clock(inv(to_clock(s)))",
     ["%sc0 = seq.to_clock %s", "%sc1 = seq.clock_inv %sc0",
      "%sck = seq.from_clock %sc1"], "%sck", "signal", "s", True),
    ("t", [], "%t", "signal", "t", False),
    ("from_clock(to_clock(t))", ["%sc0 = seq.to_clock %t",
                                 "%sck = seq.from_clock %sc0"],
     "%sck", "signal", "t", False),
]

EDGES = ["posedge", "negedge", "edge"]


def clock_problem(rng, name, design, rsrc, ssrc, edge):
    """A design or formal test with one register on `rsrc` and one assertion
    on `ssrc` at `edge` (an immediate assertion when `ssrc` is None)."""
    w = 2
    depth = rng.randrange(3, 6)
    init = rng.randrange(1 << w) if rng.random() < 0.85 else None
    # Ruling out the start value makes a statement checked at step 0 fail
    # there; another value is reached later, or never.
    k = init if init is not None and rng.random() < 0.5 else rng.randrange(1 << w)
    update = rng.choice(["addi", "xori", "x"])
    lines = []
    if design:
        header = "hw.module @%s {\n^bb0(%%clk: !seq.clock, %%s: i1, %%x: i2):\n" % name
    else:
        header = "verif.formal @%s {depth = %d : i64} {\n" % (name, depth)
        lines += ["%clk = verif.symbolic_value : !seq.clock",
                  "%s = verif.symbolic_value : i1",
                  "%x = verif.symbolic_value : i2"]
    lines += ["%one = hw.constant true",
              "%tn = arith.xori %t, %one : i1",
              "%t = seq.compreg %tn, %clk initial 0 : i1"]
    lines += rsrc[1]
    if update == "x":
        lines.append("%rn = arith.ori %x, %x : i2")
    else:
        lines.append("%%rn = arith.%s %%r, %%x : i2" % update)
    lines.append("%%r = seq.compreg %%rn, %s %s: i2" %
                 (rsrc[2], "" if init is None else
                  "initial %d " % signed(init, w)))
    lines.append("%%k = hw.constant %d : i2" % signed(k, w))
    lines.append("%ok = arith.cmpi ne, %r, %k : i2")
    if ssrc is None:
        lines.append('verif.assert %ok label "check" : i1')
    else:
        lines += ssrc[1]
        lines.append('verif.clocked_assert %%ok, %s %s label "check" : i1'
                     % (edge, ssrc[2]))
    text = header + body(lines) + "}\n"

    def level(src, t, sig):
        _, _, _, _, which, inverted = src
        return (t if which == "t" else sig) ^ int(inverted)

    def nxt(r, x):
        return {"addi": (r + x) & mask(w), "xori": r ^ x, "x": x}[update]

    def checked(k, before, now):
        """Whether the statement is checked at step k, given its clock's
        levels at k-1 and k."""
        if ssrc is None or ssrc[3] == "design":
            return True
        if ssrc[3] == "const" or k == 0:
            return False
        rose, fell = before == 0 and now == 1, before == 1 and now == 0
        return {"posedge": rose, "negedge": fell, "edge": rose or fell}[edge]

    # The set of states a run can be in after each step: (t, r, r's next
    # value, the register clock's level, the statement clock's level, and
    # for a formal test its symbolic values).
    inputs = [(sig, x) for sig in (0, 1) for x in range(1 << w)]
    states = set()
    for r in ([init] if init is not None else range(1 << w)):
        for sig, x in inputs:
            fixed = None if design else (sig, x)
            if checked(0, None, None) and r == k:
                return text, depth, ("fail", 0)
            states.add((0, r, nxt(r, x), level(rsrc, 0, sig),
                        level(ssrc, 0, sig) if ssrc else 0, fixed))
    for step in range(1, depth):
        following = set()
        for t, r, rn, rlvl, slvl, fixed in states:
            t2 = 1 - t
            for sig, x in ([fixed] if fixed else inputs):
                rl2 = level(rsrc, t2, sig)
                if rsrc[3] == "design":
                    r2 = rn
                elif rsrc[3] == "const":
                    r2 = r
                else:
                    r2 = rn if rlvl == 0 and rl2 == 1 else r
                sl2 = level(ssrc, t2, sig) if ssrc else 0
                if checked(step, slvl, sl2) and r2 == k:
                    return text, depth, ("fail", step)
                following.add((t2, r2, nxt(r2, x), rl2, sl2, fixed))
        states = following
    return text, depth, ("pass", None)


def clock_table(rng):
    """Every statement clock and edge (and no clock), as a design and as a
    formal test, once with the register on the design clock and once on
    each of the other register clocks in turn."""
    combos = [(s, e) for s in STATEMENT_CLOCKS for e in EDGES] + [(None, None)]
    others = REGISTER_CLOCKS[1:]
    problems = []
    for i, (ssrc, edge) in enumerate(combos):
        for j, rsrc in enumerate([REGISTER_CLOCKS[0],
                                  others[i % len(others)]]):
            for design in (True, False):
                name = "%s%d_%d" % ("design" if design else "ftest", i, j)
                text, steps, expected = clock_problem(rng, name, design, rsrc,
                                                      ssrc, edge)
                problems.append({
                    "name": name, "text": text, "steps": steps,
                    "expected": expected, "design": design,
                    "row": "%s, %s, %s" % (rsrc[0], ssrc[0] if ssrc else
                                           "immediate", edge or "-")})
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.work, exist_ok=True)

    # Each problem: its SystemVerilog module, the steps to check, the
    # expected verdict and whether it is a design (checked by orvane-check
    # with --module).
    problems = []
    texts = []

    def add(name, text, steps, expected, design=False, row=None):
        problems.append({"name": name, "steps": steps, "expected": expected,
                         "design": design, "row": row})
        texts.append(text)

    for i in range(args.count):
        add("comb%d" % i, *formal_comb(rng, "comb%d" % i))
        add("seq%d" % i, *formal_seq(rng, "seq%d" % i))
    bmcs = [bmc(rng) for _ in range(args.count)]
    for problem in clock_table(rng):
        add(problem["name"], problem["text"], problem["steps"],
            problem["expected"], problem["design"], problem["row"])
    # Bounded problems come last: their SystemVerilog names count them.
    for i, (text, steps, expected) in enumerate(bmcs):
        add("bmc_%d" % i, text, steps, expected)

    source = os.path.join(args.work, "problems.mlir")
    with open(source, "w") as f:
        f.write("".join(texts))
    exported = os.path.join(args.work, "problems.sv")
    subprocess.run(["orvane-translate", "--export-verilog", source, "-o",
                    exported], check=True)
    svtools.lint_or_exit(exported)
    models = svtools.smt2_per_module(
        exported, os.path.join(args.work, "models"),
        [p["name"] for p in problems])

    def yosys_verdict(problem):
        status, step, _ = svtools.smtbmc(models[problem["name"]],
                                         problem["name"], problem["steps"])
        return status, step

    def design_verdict(problem):
        proc = subprocess.run(
            [checker, "--json", source, "--module", problem["name"],
             "--depth", str(problem["steps"])],
            capture_output=True, text=True)
        found = json.loads(proc.stdout)["problems"][0]
        status = "pass" if found["status"] == "proved" else found["status"]
        return status, found.get("step")

    checker = shutil.which("orvane-check")
    workers = min(4, os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        verdicts = list(pool.map(yosys_verdict, problems))
        checked = None
        if checker:
            designs = [p for p in problems if p["design"]]
            by_design = dict(zip([p["name"] for p in designs],
                                 pool.map(design_verdict, designs)))
            proc = subprocess.run([checker, "--json", source],
                                  capture_output=True, text=True)
            # A proof is also a pass of the bound.
            others = iter([("pass" if p["status"] == "proved" else p["status"],
                            p.get("step"))
                           for p in json.loads(proc.stdout)["problems"]])
            checked = [by_design[p["name"]] if p["design"] else next(others)
                       for p in problems]

    mismatches = 0
    table = {}
    for index, (problem, verdict) in enumerate(zip(problems, verdicts)):
        name, expected = problem["name"], problem["expected"]
        line = "%s %s" % (name, "PASS" if expected[0] == "pass" else
                          "FAIL step %d" % expected[1])
        if problem["row"]:
            line += "  [%s]" % problem["row"]
            outcome = ("pass" if expected[0] == "pass" else
                       "fail at 0" if expected[1] == 0 else "fail later")
            table[outcome] = table.get(outcome, 0) + 1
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
    fails = sum(1 for p in problems if p["expected"][0] == "fail")
    print("clock table: %s" % ", ".join(
        "%d %s" % (table[k], k) for k in sorted(table)))
    print("%d problems, %d failing, %d mismatches%s" % (
        len(problems), fails, mismatches,
        "" if checked is not None else " (orvane-check not found: skipped)"))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
