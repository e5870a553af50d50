#!/usr/bin/env python3
"""Differential test of temporal statements: the exported monitors against
the checker and against their meaning.

Generates small designs from a seed, each with a random temporal assertion
(`ltl.delay`, `concat`, `repeat`, `and`, `or`, `not`, `implication`) and
sometimes a temporal assumption and an enable, once as a sequential
`verif.formal` test and once as an `hw.module`. Each is decided three ways,
which must agree on the verdict and the failing cycle:

- by enumeration in Python: every input trace of the depth, the property
  judged straight from the definitions of its operators on the trace;
- by Yosys' formal flow on the exported monitors, one step per cycle;
- by orvane-check on the input.

  temporal_differential.py --seed N --count K --work DIR
"""
import argparse
import concurrent.futures
import itertools
import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import svtools  # noqa: E402

# --- Designs ----------------------------------------------------------------


class Design:
    """Two fresh inputs and two registers: r1 is a, one cycle late; r2 holds
    r1 combined with b. The property reads these and two values derived
    from them."""

    def __init__(self, rng):
        self.init1, self.init2 = rng.randrange(2), rng.randrange(2)
        self.op = rng.choice(["xori", "andi", "ori"])

    def lines(self, clock):
        return [
            "%true = hw.constant true",
            "%%r1 = seq.compreg %%a, %s initial %d : i1" % (clock, self.init1),
            "%%x = arith.%s %%r1, %%b : i1" % self.op,
            "%%r2 = seq.compreg %%x, %s initial %d : i1" % (clock, self.init2),
            "%na = arith.xori %a, %true : i1",
            "%m = arith.andi %r2, %b : i1",
        ]

    def trace(self, inputs):
        """The value of every atom at every cycle, for the inputs of each
        cycle."""
        combine = {"xori": lambda p, q: p ^ q, "andi": lambda p, q: p & q,
                   "ori": lambda p, q: p | q}[self.op]
        r1, r2, cycles = self.init1, self.init2, []
        for a, b in inputs:
            cycles.append({"a": a, "b": b, "r1": r1, "r2": r2, "na": 1 - a,
                           "m": r2 & b})
            r1, r2 = a, combine(r1, b)
        return cycles


ATOMS = ["a", "b", "r1", "r2", "na", "m"]

# --- Random properties --------------------------------------------------------


class Node:
    """One `ltl` value: its kind, inputs, numbers and type ("i1",
    "!ltl.sequence" or "!ltl.property")."""

    def __init__(self, kind, inputs=(), args=(), type_="!ltl.sequence"):
        self.kind, self.inputs, self.args, self.type = kind, list(inputs), args, type_


def atom(rng):
    return Node("atom", args=(rng.choice(ATOMS),), type_="i1")


def sequence(rng, depth):
    if depth == 0 or rng.random() < 0.3:
        return atom(rng)
    kind = rng.choice(["delay", "delay", "concat", "repeat", "or", "and"])
    if kind == "delay":
        length = rng.choice([None, None, 1, 2])
        return Node("delay", [sequence(rng, depth - 1)],
                    (rng.randrange(3), length))
    if kind == "concat":
        return Node("concat", [sequence(rng, depth - 1)
                               for _ in range(rng.choice([2, 2, 3]))])
    if kind == "repeat":
        return Node("repeat", [sequence(rng, depth - 1)],
                    (rng.randrange(1, 3), rng.choice([None, None, 1])))
    return Node(kind, [sequence(rng, depth - 1), sequence(rng, depth - 1)])


def prop(rng, depth):
    # Mostly implications: a sequence alone mostly fails at once.
    choice = rng.random()
    if depth == 0 or choice < 0.2:
        return sequence(rng, 2)
    if choice < 0.65:
        return Node("implication", [sequence(rng, 2), prop(rng, depth - 1)],
                    type_="!ltl.property")
    if choice < 0.7:
        return Node("not", [sequence(rng, 2)], type_="!ltl.property")
    if choice < 0.75:
        return Node("constant", args=(rng.random() < 0.7,),
                    type_="!ltl.property")
    inputs = [prop(rng, depth - 1), prop(rng, depth - 1)]
    kind = rng.choice(["and", "or"])
    type_ = ("!ltl.property" if any(i.type == "!ltl.property" for i in inputs)
             else "!ltl.sequence")
    return Node(kind, inputs, type_=type_)


def emit(node, lines, counter):
    """The SSA name of `node`, its operations appended to `lines`."""
    if node.kind == "atom":
        return "%" + node.args[0]
    names = [emit(i, lines, counter) for i in node.inputs]
    counter[0] += 1
    name = "%%t%d" % counter[0]
    types = ", ".join(i.type for i in node.inputs)
    if node.kind == "delay":
        delay, length = node.args
        lines.append("%s = ltl.delay %s, %d%s : %s" % (
            name, names[0], delay, "" if length is None else ", %d" % length,
            types))
    elif node.kind == "repeat":
        count, more = node.args
        lines.append("%s = ltl.repeat %s, %d%s : %s" % (
            name, names[0], count, "" if more is None else ", %d" % more,
            types))
    elif node.kind == "constant":
        lines.append("%s = ltl.boolean_constant %s" % (
            name, "true" if node.args[0] else "false"))
    else:
        lines.append("%s = ltl.%s %s : %s" % (name, node.kind, ", ".join(names),
                                              types))
    return name


# --- The meaning, straight from the definitions ------------------------------


def matches(node, start, value):
    """The end cycles of the matches of a sequence from `start`, where
    `value(atom, cycle)` gives the booleans."""
    kind = node.kind
    if kind == "atom":
        return {start} if value(node.args[0], start) else set()
    if kind == "delay":
        delay, length = node.args
        ends = set()
        for wait in range(delay, delay + (length or 0) + 1):
            ends |= matches(node.inputs[0], start + wait, value)
        return ends
    if kind == "concat":
        ends = {start - 1}
        for part in node.inputs:
            ends = set().union(*[matches(part, e + 1, value) for e in ends])
        return ends
    if kind == "repeat":
        count, more = node.args
        ends, found = {start - 1}, set()
        for n in range(1, count + (more or 0) + 1):
            ends = set().union(*[matches(node.inputs[0], e + 1, value)
                                 for e in ends])
            if n >= count:
                found |= ends
        return found
    first, second = (matches(i, start, value) for i in node.inputs)
    if kind == "or":
        return first | second
    # and: one matches to the end while the other has matched by then.
    return ({j for j in first if any(k <= j for k in second)} |
            {j for j in second if any(k <= j for k in first)})


def first_failure(node, start, trace):
    """The least cycle of the trace at which an attempt of `node` from
    `start` has failed, or None."""
    last = len(trace) - 1
    known = lambda j: lambda a, c: trace[c][a] if c <= j else 1  # noqa: E731
    if node.type != "!ltl.property":
        # A sequence fails once no match is possible: unknown booleans may
        # be 1.
        for j in range(start, last + 1):
            if not matches(node, start, known(j)):
                return j
        return None
    kind = node.kind
    if kind == "constant":
        return None if node.args[0] else start
    if kind in ("not", "implication"):
        # The matches that have ended within the trace.
        ends = sorted(e for e in matches(node.inputs[0], start, known(last))
                      if e <= last)
        if kind == "not":
            return ends[0] if ends else None
        failures = [first_failure(node.inputs[1], e, trace) for e in ends]
        failures = [f for f in failures if f is not None]
        return min(failures) if failures else None
    failures = [first_failure(i, start, trace) for i in node.inputs]
    if kind == "and":
        failures = [f for f in failures if f is not None]
        return min(failures) if failures else None
    return None if None in failures else max(failures)


def expected_verdict(design, check, enable, assume, depth):
    """("pass", None) or ("fail", least failing cycle) over every input
    trace of `depth` cycles."""
    best = None
    for inputs in itertools.product([0, 1], repeat=2 * depth):
        trace = design.trace(list(zip(inputs[0::2], inputs[1::2])))
        fails = [first_failure(check, i, trace) for i in range(depth)
                 if enable is None or trace[i][enable]]
        fails = [f for f in fails if f is not None]
        if not fails:
            continue
        failed = min(fails)
        if assume is not None:
            broken = [first_failure(assume, i, trace) for i in range(depth)]
            if any(b is not None and b <= failed for b in broken):
                continue
        best = failed if best is None else min(best, failed)
    return ("pass", None) if best is None else ("fail", best)


# --- Problems ------------------------------------------------------------------


# Forms of the statement's clock, each of which means the design clock.
FORMS = ["plain", "plain", "ltl.clock", "posedge", "negedge", "edge"]


def statement_lines(form, check, enable, assume, clock):
    """The statements on `check` and `assume`."""
    lines, counter = ["%%level = seq.from_clock %s" % clock], [0]
    if assume is not None:
        name = emit(assume, lines, counter)
        lines.append('verif.assume %s label "env" : %s' % (name, assume.type))
    name = emit(check, lines, counter)
    guard = " if %%%s" % enable if enable else ""
    if form == "plain":
        lines.append('verif.assert %s%s label "check" : %s' % (
            name, guard, check.type))
    elif form == "ltl.clock":
        lines.append("%%clocked = ltl.clock %s, posedge %%level : %s" % (
            name, check.type))
        lines.append('verif.assert %%clocked%s label "check" : %s'
                     % (guard, check.type))
    else:
        lines.append('verif.clocked_assert %s%s, %s %%level label "check" : %s'
                     % (name, guard, form, check.type))
    return lines


def problem(rng, index):
    design = Design(rng)
    depth = rng.randrange(3, 6)
    # A bare `i1` or constant makes an ordinary statement, which is not under
    # test here.
    check = prop(rng, 2)
    while check.kind in ("atom", "constant"):
        check = prop(rng, 2)
    enable = rng.choice(ATOMS) if rng.random() < 0.25 else None
    assume = prop(rng, 1) if rng.random() < 0.25 else None
    form = rng.choice(FORMS)
    expected = expected_verdict(design, check, enable, assume, depth)

    def body(clock):
        return "".join("  %s\n" % line for line in
                       design.lines(clock) +
                       statement_lines(form, check, enable, assume, clock))

    formal = ("verif.formal @f%d {depth = %d : i64} {\n"
              "  %%clk = verif.symbolic_value : !seq.clock\n"
              "  %%a = verif.symbolic_value {orvane.fresh} : i1\n"
              "  %%b = verif.symbolic_value {orvane.fresh} : i1\n%s}\n") % (
        index, depth, body("%clk"))
    module = ("hw.module @m%d {\n"
              "^bb0(%%clk: !seq.clock, %%a: i1, %%b: i1):\n%s}\n") % (
        index, body("%clk"))
    return formal, module, depth, expected


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.work, exist_ok=True)

    problems = [problem(rng, i) for i in range(args.count)]
    source = os.path.join(args.work, "temporal.mlir")
    with open(source, "w") as f:
        f.write("".join(p[0] + p[1] for p in problems))
    exported = os.path.join(args.work, "temporal.sv")
    subprocess.run(["orvane-translate", "--export-verilog", source, "-o",
                    exported], check=True)
    if svtools.lint(exported) != 0:
        return 1

    # (name, depth, expected): one step of the formal tools is one cycle,
    # in a formal test and in a module alike.
    runs = []
    for i, (_, _, depth, expected) in enumerate(problems):
        runs.append(("f%d" % i, depth, expected))
        runs.append(("m%d" % i, depth, expected))
    models = svtools.smt2_per_module(
        exported, os.path.join(args.work, "models"), [r[0] for r in runs])

    def yosys(run):
        name, depth, _ = run
        status, step, _ = svtools.smtbmc(models[name], name, depth)
        return status, step

    def decide(extra=()):
        """orvane-check's verdicts by problem name: the formal tests of the
        file, or the module that `extra` names."""
        proc = subprocess.run(["orvane-check", "--json", source] + list(extra),
                              capture_output=True, text=True)
        try:
            # A proof is also a pass of the depth.
            return {p["name"]: ("pass" if p["status"] == "proved" else
                                p["status"], p.get("step"))
                    for p in json.loads(proc.stdout)["problems"]}
        except ValueError:
            raise SystemExit("orvane-check failed:\n" + proc.stderr)

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        by_yosys = list(pool.map(yosys, runs))
        checked = dict(decide())
        for verdicts in pool.map(
                lambda run: decide(["--module", run[0], "--depth",
                                    str(run[1])]),
                [run for run in runs if run[0].startswith("m")]):
            checked.update(verdicts)
    by_checker = [checked.get(run[0], ("missing", None)) for run in runs]

    mismatches = 0
    for run, theirs, ours in zip(runs, by_yosys, by_checker):
        name, _, expected = run
        line = "%s %s" % (name, "PASS" if expected[0] == "pass" else
                          "FAIL cycle %d" % expected[1])
        if theirs != expected:
            mismatches += 1
            line += "  MISMATCH: yosys %s" % (theirs,)
        if ours != expected:
            mismatches += 1
            line += "  MISMATCH: orvane-check %s" % (ours,)
        print(line)
    fails = sum(1 for r in runs if r[2][0] == "fail")
    print("%d problems, %d failing, %d mismatches" % (len(runs), fails,
                                                       mismatches))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
