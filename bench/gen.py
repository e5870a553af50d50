#!/usr/bin/env python3
"""Input generators for the benchmarks: one function per workload and side.

Every generator takes a size and returns MLIR text. Size 0 gives the same
surrounding structure with no repeated element: running it measures the fixed
cost (start-up, dialect loading, the enclosing operations) that the report
subtracts before dividing by the size.

Usage: python3 bench/gen.py NAME SIZE [OUT]   (NAME as in GENERATORS)
"""
import sys


def stmts_verif(n):
    """N verif.assert with distinct labels in one function."""
    out = ["func.func @f(%p: i1) {\n"]
    out.extend(f'  verif.assert %p label "a{k}" : i1\n' for k in range(n))
    out.append("  return\n}\n")
    return "".join(out)


def stmts_cf(n):
    """N cf.assert with distinct messages in one function."""
    out = ["func.func @f(%p: i1) {\n"]
    out.extend(f'  cf.assert %p, "a{k}"\n' for k in range(n))
    out.append("  return\n}\n")
    return "".join(out)


def canon_verif(n):
    """N assertions in four quarters, cycling: enable true, enable false,
    property from ltl.clock, untouched."""
    out = [
        "func.func @f(%p: i1, %clk: i1) {\n",
        "  %t = hw.constant true\n",
        "  %f = hw.constant false\n",
        "  %c = ltl.clock %p, posedge %clk : i1\n",
    ]
    forms = (
        '  verif.assert %p if %t label "a{}" : i1\n',
        '  verif.assert %p if %f label "a{}" : i1\n',
        '  verif.assert %c label "a{}" : !ltl.sequence\n',
        '  verif.assert %p label "a{}" : i1\n',
    )
    out.extend(forms[k % 4].format(k) for k in range(n))
    out.append("  return\n}\n")
    return "".join(out)


def canon_cf(n):
    """N cf.assert, every other one on a constant-true condition."""
    out = ["func.func @f(%p: i1) {\n", "  %t = arith.constant true\n"]
    forms = ('  cf.assert %t, "a{}"\n', '  cf.assert %p, "a{}"\n')
    out.extend(forms[k % 2].format(k) for k in range(n))
    out.append("  return\n}\n")
    return "".join(out)


def _bmc_split(k):
    """K state values: a quarter of them clocks (at least one when K > 0)."""
    clocks = max(1, k // 4) if k else 0
    return clocks, k - clocks


def bmc_verif(k):
    """One verif.bmc whose state has K values, the first ones clocks; the
    circuit has as many clock arguments and one register per other value."""
    clocks, regs = _bmc_split(k)
    types = ["!seq.clock"] * clocks + ["i32"] * regs
    tlist = ", ".join(types)
    inits = ", ".join("0 : i32" if i % 2 == 0 else "unit" for i in range(regs))
    init_ops = ["%f = hw.constant false\n",
                "%c = builtin.unrealized_conversion_cast %f : i1 to !seq.clock\n",
                "%z = hw.constant 0 : i32\n"]
    init_vals = ["%c"] * clocks + ["%z"] * regs
    args = ", ".join(f"%s{i}: {t}" for i, t in enumerate(types))
    arg_vals = ", ".join(f"%s{i}" for i in range(k))
    reg_vals = ", ".join(f"%s{i}" for i in range(clocks, k))
    reg_types = ", ".join(["i32"] * regs)

    def yld(vals, tys):
        return f"    verif.yield {vals} : {tys}\n" if vals else ""

    out = [f"%r = verif.bmc bound 10 num_regs {regs} initial_values [{inits}] init {{\n"]
    out.extend("    " + op for op in init_ops)
    out.append(yld(", ".join(init_vals), tlist))
    out.append("} loop {\n")
    if k:
        out.append(f"  ^bb0({args}):\n")
    out.append(yld(arg_vals, tlist))
    out.append("} circuit {\n")
    if k:
        out.append(f"  ^bb0({args}):\n")
    out.append(yld(reg_vals, reg_types))
    out.append("}\n")
    return "".join(out)


def bmc_func(k):
    """The same state as three functions: init returns it, loop takes and
    returns it, circuit takes it and returns the registers; the initial values
    are an array attribute on the circuit. mlir-opt has no clock type: the
    clocks are i1."""
    clocks, regs = _bmc_split(k)
    types = ["i1"] * clocks + ["i32"] * regs
    tlist = ", ".join(types)
    inits = ", ".join("0 : i32" if i % 2 == 0 else "unit" for i in range(regs))
    args = ", ".join(f"%s{i}: {t}" for i, t in enumerate(types))
    arg_vals = ", ".join(f"%s{i}" for i in range(k))
    reg_vals = ", ".join(f"%s{i}" for i in range(clocks, k))
    reg_types = ", ".join(["i32"] * regs)

    def ret(vals, tys):
        return f"  return {vals} : {tys}\n" if vals else "  return\n"

    init_vals = ", ".join(["%c"] * clocks + ["%z"] * regs)
    return "".join([
        f"func.func @init() -> ({tlist}) {{\n",
        "  %c = arith.constant false\n",
        "  %z = arith.constant 0 : i32\n",
        ret(init_vals, tlist), "}\n",
        f"func.func @loop({args}) -> ({tlist}) {{\n",
        ret(arg_vals, tlist), "}\n",
        f"func.func @circuit({args}) -> ({reg_types}) "
        f"attributes {{initial_values = [{inits}]}} {{\n",
        ret(reg_vals, reg_types), "}\n",
    ])


# The fixed small body of a harness: two free inputs, duplicated constants
# for CSE, one enable the canonicalizer drops, three statements.
def formal_verif(m):
    body = (
        "  %x = verif.symbolic_value : i1\n"
        "  %y = verif.symbolic_value : i1\n"
        "  %t = hw.constant true\n"
        "  %u = hw.constant true\n"
        '  verif.assert %x if %t label "a" : i1\n'
        "  verif.assume %y if %u : i1\n"
        "  verif.cover %x : i1\n"
    )
    return "".join(f"verif.formal @t{i} {{}} {{\n{body}}}\n" for i in range(m))


# Upstream counterpart: a function per harness, inputs as its arguments, the
# same count of constants (duplicated) and statements.
def formal_func(m):
    body = (
        "  %t = arith.constant true\n"
        "  %u = arith.constant true\n"
        '  cf.assert %x, "a"\n'
        '  cf.assert %t, "b"\n'
        '  cf.assert %y, "c"\n'
        "  return\n"
    )
    return "".join(f"func.func @t{i}(%x: i1, %y: i1) {{\n{body}}}\n"
                   for i in range(m))


GENERATORS = {
    "stmts-verif": stmts_verif, "stmts-cf": stmts_cf,
    "canon-verif": canon_verif, "canon-cf": canon_cf,
    "bmc-verif": bmc_verif, "bmc-func": bmc_func,
    "formal-verif": formal_verif, "formal-func": formal_func,
}


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in GENERATORS:
        sys.exit(__doc__ + "names: " + ", ".join(GENERATORS))
    text = GENERATORS[argv[1]](int(argv[2]))
    if len(argv) == 4:
        with open(argv[3], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv)
