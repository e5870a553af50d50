#!/usr/bin/env python3
"""Verilog designs checked by orvane-check through Yosys and by yosys-smtbmc.

For each design of the table, `orvane-check DESIGN.sv --top top --depth N`
(Yosys prepares the design and writes BTOR2, which the checker imports) and
yosys-smtbmc on the SMT-LIB that Yosys writes for the same Verilog (`prep`,
`async2sync`, `dffunmap`, no `clk2fflogic`: one step per clock cycle) must give the same
verdict and the same first failing cycle.

    verilog.py --work DIR

Prints one line per design and a summary; exit status 1 on any mismatch.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# (name, depth, Verilog of module `top`)
DESIGNS = [
    ("counter", 12, """
module top(input clk, input en, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk) if (en) count <= count + 1;
  always @* assert (count != 9);
endmodule
"""),
    ("counter_holds", 8, """
module top(input clk, input en, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk) if (en) count <= count + 1;
  always @* assert (count != 9);
endmodule
"""),
    ("sync_reset", 10, """
module top(input clk, input rst, output reg [2:0] q);
  reg done;
  initial done = 0;
  always @* if ($initstate) assume (rst);
  always @(posedge clk) begin
    if (rst) q <= 0; else q <= q + 2;
    if (rst) done <= 1;
  end
  always @* if (done) assert (q != 6);
endmodule
"""),
    ("async_reset", 10, """
module top(input clk, input rst, input up, output reg [3:0] q);
  initial q = 5;
  always @(posedge clk or posedge rst)
    if (rst) q <= 0; else if (up) q <= q + 3;
  always @(posedge clk) assert (q != 2);
endmodule
"""),
    ("memory", 8, """
module top(input clk, input we, input [1:0] wa, input [1:0] ra,
           input [3:0] wd, output [3:0] rd);
  reg [3:0] mem [0:3];
  integer i;
  initial for (i = 0; i < 4; i = i + 1) mem[i] = i;
  always @(posedge clk) if (we && wd < 4'd9) mem[wa] <= wd + wd;
  assign rd = mem[ra];
  always @* assert (rd != 4'd14);
endmodule
"""),
    ("assume", 8, """
module top(input clk, input [3:0] in, output reg [3:0] acc);
  initial acc = 0;
  always @(posedge clk) acc <= acc + in;
  always @* assume (in < 4'd3);
  always @* assert (acc < 4'd9);
endmodule
"""),
    ("anyseq_anyconst", 8, """
module top(input clk, output reg [3:0] q);
  wire [3:0] k = $anyconst;
  wire [3:0] step = $anyseq;
  initial q = 0;
  always @(posedge clk) q <= q + (step & 4'd1);
  always @* assume (k > 4'd4);
  always @* assert (q != k);
endmodule
"""),
    ("initial", 6, """
module top(input clk, input d, output reg [7:0] sh);
  initial sh = 8'b10000001;
  always @(posedge clk) sh <= {sh[6:0], d};
  always @* assert (sh != 8'b00000111);
endmodule
"""),
    ("negedge", 10, """
module top(input clk, input en, output reg [2:0] q);
  initial q = 0;
  always @(negedge clk) if (en) q <= q + 1;
  always @* assert (q != 3'd5);
endmodule
"""),
]


def run_orvane(work, name, depth):
    p = subprocess.run(["orvane-check", os.path.join(work, name + ".sv"),
                        "--top", "top", "--depth", str(depth), "--json"],
                       capture_output=True, text=True)
    try:
        problem = json.loads(p.stdout)["problems"][0]
    except (ValueError, KeyError, IndexError):
        return ("error: " + p.stderr.strip()[-400:], None)
    return (problem["status"], problem.get("step"))


def run_smtbmc(work, name, depth):
    base = os.path.join(work, name)
    subprocess.run(["yosys", "-q", "-p",
                    "read_verilog -sv -formal %s.sv; prep -top top; "
                    "async2sync; dffunmap; write_smt2 -wires %s.smt2" % (base, base)],
                   check=True, capture_output=True)
    p = subprocess.run(["yosys-smtbmc", "-s", "z3", "-t", str(depth),
                        base + ".smt2"], capture_output=True, text=True)
    steps = re.findall(r"Checking assertions in step (\d+)", p.stdout)
    if "Status: PASSED" in p.stdout:
        return ("pass", None)
    if "BMC failed!" in p.stdout and steps:
        return ("fail", int(steps[-1]))
    return ("error: " + p.stdout.strip()[-400:], None)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    bad = 0
    for name, depth, verilog in DESIGNS:
        with open(os.path.join(args.work, name + ".sv"), "w") as f:
            f.write(verilog)
        ours = run_orvane(args.work, name, depth)
        theirs = run_smtbmc(args.work, name, depth)
        verdict = ours[0] if ours[1] is None else "fail at %d" % ours[1]
        if ours != theirs:
            bad += 1
            print("MISMATCH %s: orvane-check %s, yosys-smtbmc %s"
                  % (name, ours, theirs))
        else:
            print("%s: %s" % (name, verdict))
    print("%d designs, %d agree" % (len(DESIGNS), len(DESIGNS) - bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
