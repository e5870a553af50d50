#!/usr/bin/env python3
"""Times orvane-check on a memory kept as an array and on the same memory
flattened into one register per word.

The design: a write port (enable, address, data masked to the low 6 bits)
and a read port on a memory that starts at zero; the assertion says that
the word read is below 64, which holds (`holds`), or that it is not 42,
which fails at step 1 (`fails`). Bounded model checking alone, at each
depth, for index widths from 2 up.

  memory.py [--check PATH] [--widths 4,8,12] [--depths 10,20] [--flat-max 8]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def design(index, width, flat, fails):
    t = "!hw.array<i%d, i%d>" % (index, width)
    lines = ["hw.module @memory {",
             "^bb0(%%clk: !seq.clock, %%we: i1, %%waddr: i%d, %%data: i%d, "
             "%%raddr: i%d):" % (index, width, index),
             "  %%mask = hw.constant 63 : i%d" % width,
             "  %%wdata = arith.andi %%data, %%mask : i%d" % width]
    if not flat:
        lines += [
            "  %%written = hw.array_write %%mem[%%waddr], %%wdata : %s" % t,
            "  %%next = arith.select %%we, %%written, %%mem : %s" % t,
            "  %%mem = seq.compreg %%next, %%clk initial 0 : %s" % t,
            "  %%word = hw.array_read %%mem[%%raddr] : %s" % t]
    else:
        read = None
        for k in range(1 << index):
            lines += [
                "  %%k%d = hw.constant %d : i%d" % (k, k, index),
                "  %%hit%d = arith.cmpi eq, %%waddr, %%k%d : i%d" % (k, k, index),
                "  %%en%d = arith.andi %%we, %%hit%d : i1" % (k, k),
                "  %%n%d = arith.select %%en%d, %%wdata, %%r%d : i%d"
                % (k, k, k, width),
                "  %%r%d = seq.compreg %%n%d, %%clk initial 0 : i%d"
                % (k, k, width)]
            if read is None:
                read = "%%r%d" % k
            else:
                lines += [
                    "  %%sel%d = arith.cmpi eq, %%raddr, %%k%d : i%d"
                    % (k, k, index),
                    "  %%m%d = arith.select %%sel%d, %%r%d, %s : i%d"
                    % (k, k, k, read, width)]
                read = "%%m%d" % k
        lines.append("  %%word = arith.ori %s, %s : i%d" % (read, read, width))
    if fails:
        lines += ["  %%c = hw.constant 42 : i%d" % width,
                  "  %%ok = arith.cmpi ne, %%word, %%c : i%d" % width]
    else:
        lines += ["  %%c = hw.constant 64 : i%d" % width,
                  "  %%ok = arith.cmpi ult, %%word, %%c : i%d" % width]
    lines += ["  verif.assert %ok label \"p\" : i1", "}"]
    return "\n".join(lines) + "\n"


def run(check, text, depth, timeout):
    with tempfile.NamedTemporaryFile("w", suffix=".mlir", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        start = time.monotonic()
        out = subprocess.run(
            [check, path, "--module", "memory", "--depth", str(depth),
             "--engine", "bmc", "--timeout", str(timeout)],
            capture_output=True, text=True)
        seconds = time.monotonic() - start
        verdict = out.stdout.split()[0] if out.stdout else "?"
        return verdict, seconds
    finally:
        os.unlink(path)


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--check", default=os.path.join(
        here, "..", "..", "build", "bin", "orvane-check"))
    parser.add_argument("--widths", default="4,8,12")
    parser.add_argument("--depths", default="10,20")
    parser.add_argument("--flat-max", type=int, default=8)
    parser.add_argument("--timeout", type=int, default=300)
    args = parser.parse_args()
    print("%-6s %-5s %-6s %-8s %8s  %s" %
          ("index", "depth", "case", "form", "seconds", "verdict"))
    for index in map(int, args.widths.split(",")):
        for depth in map(int, args.depths.split(",")):
            for fails in (False, True):
                forms = [("array", False)]
                if index <= args.flat_max:
                    forms.append(("flat", True))
                for form, flat in forms:
                    verdict, seconds = run(args.check,
                                           design(index, 8, flat, fails),
                                           depth, args.timeout)
                    print("%-6d %-5d %-6s %-8s %8.2f  %s" %
                          (index, depth, "fails" if fails else "holds", form,
                           seconds, verdict))
                    sys.stdout.flush()


if __name__ == "__main__":
    main()
