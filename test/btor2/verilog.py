#!/usr/bin/env python3
"""Verilog designs checked by orvane-check through Yosys and by yosys-smtbmc.

For each design of the table, `orvane-check DESIGN.sv --top top --depth N
--engine bmc` (Yosys prepares the design and writes BTOR2, which the checker
imports) and yosys-smtbmc on the model the usual open-source formal flow
makes of the same Verilog must agree:

- the verdict and the first failing step (`yosys-smtbmc -t N`);
- each cover reached, and at which step, or not (`yosys-smtbmc -c -t N`);
- where there are assumptions, whether some run satisfies them through the
  last step, and if none does, the first step K at which none satisfies
  those of steps 0..K (`yosys-smtbmc -t K:K+1` on the design with an
  assertion that always fails: it fails when some run reaches step K).

Concurrent assertions (`assert property`, ...), which yosys-smtbmc does not
read, are compared with a twin of the design in which each is written by
hand as a monitor: registers and an immediate statement on them. Designs
in several files (properties in the top and in a twice-instantiated
submodule, under `ifdef`, with `-D`) are compared with a twin in one file.

The flow: `read_verilog -sv -formal`, `prep -top top`, `chformal -assume
-early`, `memory_nordff`, `memory_map -formal`, `async2sync`, `dffunmap`,
`setundef -anyseq`, `write_smt2 -wires`; no `clk2fflogic`, so one step is one
clock cycle on both sides.

    verilog.py --work DIR [-j N]

Prints one line per design and a summary; exit status 1 on any mismatch.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

# A memory of 16 words and a shadow of the word at one address: the check
# leaves out (or not, %s) a write to the address in the cycle it is read.
MEMORY_SHADOW = """
module top(input clk, input we, input [3:0] waddr, input [7:0] wdata,
           input [3:0] raddr, output reg [7:0] rdata);
  reg [7:0] mem [0:15];
  always @(posedge clk) begin
    if (we) mem[waddr] <= wdata;
    rdata <= mem[raddr];
  end
  (* anyconst *) wire [3:0] addr;
  reg [7:0] shadow;
  reg valid = 1'b0;
  always @(posedge clk) if (we && waddr == addr) begin
    shadow <= wdata; valid <= 1'b1;
  end
  reg check = 1'b0;
  always @(posedge clk) check <= valid && raddr == addr && %s;
  always @* if (check) assert (rdata == shadow);
endmodule
"""

# Files that designs of the table read, written beside them.
FILES = {"rom.hex": "03\n05\n07\n09\n"}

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
    # Memories kept whole: a word written reads back until it is overwritten
    # (a shadow of one address), with and without the write of the same
    # cycle left out; two write ports, the later one winning; contents from
    # `$readmemh` and from an `initial` that sets some words only, the
    # others unknown but fixed.
    ("memory_shadow", 8, MEMORY_SHADOW % "!(we && waddr == addr)"),
    ("memory_shadow_broken", 8, MEMORY_SHADOW % "1'b1"),
    ("memory_two_ports", 8, """
module top(input clk, input [2:0] a, input [2:0] b, input [3:0] d);
  reg [3:0] mem [0:7];
  initial mem[5] = 0;
  always @(posedge clk) begin
    mem[a] <= d;
    mem[b] <= d + 4'd1;
  end
  always @* assert (mem[5] != 4'd3 || a == 3'd5);
endmodule
"""),
    ("memory_readmemh", 6, """
module top(input clk, input [1:0] a, output reg [7:0] q = 0);
  reg [7:0] rom [0:3];
  initial $readmemh("rom.hex", rom);
  always @(posedge clk) q <= rom[a];
  always @* assert (q != 8'h09);
endmodule
"""),
    ("memory_partial_init", 6, """
module top(input clk, input [1:0] a, output reg [3:0] q = 1);
  reg [3:0] rom [0:3];
  reg [3:0] first;
  reg seen = 0;
  initial begin rom[0] = 1; rom[1] = 2; end
  always @(posedge clk) begin
    q <= rom[a];
    if (!seen) first <= rom[2];
    seen <= 1;
  end
  always @* if (seen) assert (first == rom[2]);
  always @* assert (q != 4'd7);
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
    ("rom_never_written", 10, """
module top(input clk, input [1:0] a);
  reg [3:0] rom [0:3];
  reg [3:0] prev;
  reg [1:0] prev_a;
  reg past_valid = 0;
  always @(posedge clk) begin
    prev <= rom[a];
    prev_a <= a;
    past_valid <= 1;
  end
  always @* if (past_valid && prev_a == a) assert (prev == rom[a]);
endmodule
"""),
    ("rom_init", 10, """
module top(input clk, input [2:0] addr, output reg [7:0] data = 0);
  reg [7:0] mem [0:7];
  integer i;
  initial for (i = 0; i < 8; i = i + 1) mem[i] = i * 3;
  always @(posedge clk) data <= mem[addr];
  always @* assert (data <= 8'd18);
endmodule
"""),
    ("rom_written_once", 8, """
module top(input clk, input we, input [1:0] a, input [3:0] d);
  reg [3:0] mem [0:3];
  reg [3:0] first;
  reg seen = 0;
  always @(posedge clk) if (we) mem[a] <= d;
  always @(posedge clk) if (!seen) begin first <= mem[0]; seen <= 1; end
  always @* if (seen && !we) assert (mem[0] == first);
endmodule
"""),
    ("clocked_assume", 10, """
module top(input clk, input a);
  always @(posedge clk) assume (a);
  always @* assert (a);
endmodule
"""),
    ("clocked_assume_reg", 10, """
module top(input clk, input [2:0] in, output reg [3:0] sum);
  initial sum = 0;
  always @(posedge clk) begin
    assume (in != 3'd7);
    sum <= sum + in;
  end
  always @* assert (sum != 4'd14 || in != 3'd7);
endmodule
"""),
    ("clocked_assert", 10, """
module top(input clk, input en, output reg [2:0] q);
  initial q = 0;
  always @(posedge clk) begin
    if (en) q <= q + 1;
    assert (q != 3'd4);
  end
endmodule
"""),
    ("covers", 10, """
module top(input clk);
  reg [1:0] c = 0;
  always @(posedge clk) c <= c + 1;
  always @* cover (c == 2'd3);
  always @* cover (c == 3'd4);
endmodule
"""),
    ("covers_labelled", 10, """
module top(input clk, input en, output reg [2:0] q = 0);
  always @(posedge clk) if (en) q <= (q == 3'd5) ? 3'd0 : q + 1'b1;
  always @* q_ok: assert (q <= 3'd5);
  always @* reach4: cover (q == 3'd4);
  always @* reach7: cover (q == 3'd7);
endmodule
"""),
    ("cover_assumed", 10, """
module top(input clk, input [1:0] step, output reg [3:0] q = 0);
  always @* assume (step != 2'd1);
  always @(posedge clk) q <= q + step;
  always @* odd: cover (q == 4'd5);
  always @* two: cover (q == 4'd2);
endmodule
"""),
    ("cover_clocked", 10, """
module top(input clk, input up, output reg [2:0] q = 0);
  always @(posedge clk) begin
    if (up) q <= q + 1;
    cover (q == 3'd3);
  end
  always @* assume (q != 3'd6);
  always @* cover (q == 3'd7);
endmodule
"""),
    ("vacuous", 10, """
module top(input clk, input a);
  always @* assume (1'b0);
  always @* assert (a);
endmodule
"""),
    ("vacuous_later", 10, """
module top(input clk, output reg [2:0] q = 0);
  always @(posedge clk) q <= q + 1;
  always @* assume (q != 3'd3);
  always @* assert (q != 3'd5);
endmodule
"""),
    ("assume_satisfiable", 10, """
module top(input clk, input [2:0] in, output reg [2:0] q = 0);
  always @(posedge clk) q <= in;
  always @* assume (in != 3'd3 || q == 3'd1);
  always @* assert (q != 3'd3);
endmodule
"""),
    ("partial_init", 10, """
module top(input clk, input [7:0] d, output reg [7:0] r);
  initial r[3:0] = 4'd0;
  always @(posedge clk) r <= d & 8'h0f;
  always @* assert (r[3:0] != 4'd15);
endmodule
"""),
    ("partial_init_free", 6, """
module top(input clk, output reg [3:0] r);
  initial r[1:0] = 2'b01;
  always @(posedge clk) r <= r;
  always @* assert (r != 4'b1101);
endmodule
"""),
    ("zero_div", 8, """
module top #(parameter BASE = 0) (input clk, input [2:0] a, output reg [3:0] r = 0);
  always @(posedge clk) r <= BASE / (a | 3'd1);
  always @* assert (r != 4'd5);
endmodule
"""),
    ("no_assertion", 6, """
module top(input clk, input d, output reg q);
  always @(posedge clk) q <= d;
endmodule
"""),
]

# Concurrent assertions, which yosys-smtbmc does not read: (name, depth,
# design, twin), where the twin is the design with each statement written
# by hand as a monitor, registers and an immediate statement on them, with
# the same labels.
# A request is granted 1 to 4 cycles later (`lat` + 1), which the property
# bounds by 3 unless the latency is capped at 2.
HANDSHAKE = """
module top(input clk, input rst, input req, input [1:0] lat);
  reg busy = 0;
  reg [1:0] left = 0;
  wire gnt = busy && left == 0;
  always @(posedge clk)
    if (rst) busy <= 0;
    else if (gnt) busy <= 0;
    else if (busy) left <= left - 1;
    else if (req) begin busy <= 1; left <= LATENCY; end
%s
endmodule
"""
GRANT = """
  grant: assert property (@(posedge clk) disable iff (rst)
                          req && !busy |-> ##[1:3] gnt);
"""
GRANT_TWIN = """
  // s_k: an attempt k cycles old, not granted nor reset since it started.
  reg s1 = 0, s2 = 0, s3 = 0;
  always @(posedge clk) begin
    s1 <= req && !busy && !rst;
    s2 <= s1 && !gnt && !rst;
    s3 <= s2 && !gnt && !rst;
  end
  always @* grant: assert (!(s3 && !gnt && !rst));
"""
SVA_DESIGNS = [
    ("sva_handshake", 10, HANDSHAKE.replace("LATENCY", "lat"), GRANT,
     GRANT_TWIN),
    ("sva_handshake_holds", 10,
     HANDSHAKE.replace("LATENCY", "lat == 3 ? 2'd2 : lat"), GRANT, GRANT_TWIN),
    ("sva_past_next", 8, """
module top(input clk, input a, input [2:0] d);
  reg [2:0] q = 0;
  always @(posedge clk) q <= d == 3'd5 ? 3'd0 : d;
%s
endmodule
""", """
  assert property (@(posedge clk) a |=> q == $past(d));
""", """
  reg a1 = 0;
  reg [2:0] d1;
  always @(posedge clk) begin a1 <= a; d1 <= d; end
  always @* assert (!a1 || q == d1);
"""),
    ("sva_rose_disable", 8, """
module top(input clk, input rst, input a, input b);
%s
endmodule
""", """
  assert property (@(posedge clk) disable iff (rst) $rose(a) |=> b);
""", """
  // a0 is $rose's sample: free at step 0.
  reg a0;
  reg p = 0;
  always @(posedge clk) begin a0 <= a; p <= a && !a0 && !rst; end
  always @* assert (!(p && !b && !rst));
"""),
    ("sva_covers", 10, """
module top(input clk, input start, input stop);
  reg [1:0] st = 0;
  always @(posedge clk)
    case (st)
      0: if (start) st <= 1;
      1: st <= 2;
      2: if (stop) st <= 3;
      3: st <= 0;
    endcase
%s
endmodule
""", """
  run: cover property (@(posedge clk) st == 1 ##1 st == 2 [*2] ##1 st == 3);
  skip: cover property (@(posedge clk) st == 1 ##1 st == 3);
""", """
  reg m1 = 0, m2 = 0, m3 = 0;
  always @(posedge clk) begin
    m1 <= st == 1; m2 <= m1 && st == 2; m3 <= m2 && st == 2;
  end
  always @* run: cover (m3 && st == 3);
  always @* skip: cover (m1 && st == 3);
"""),
    ("sva_assume", 10, """
module top(input clk, input a);
  reg r = 0;
  always @(posedge clk) r <= a;
%s
endmodule
""", """
  assume property (@(posedge clk) a |=> !a);
  assert property (@(posedge clk) !(a && r));
""", """
  reg a1 = 0;
  always @(posedge clk) a1 <= a;
  always @* assume (!a1 || !a);
  always @* assert (!(a && r));
"""),
]

# Designs in several files, read in the order given with the defines given,
# the properties in the top and in a submodule instantiated twice (their
# booleans read in each instance's scope): (name, depth, defines, files,
# twin), the twin one file with the statements written as monitors.
DEFS = "`define LAST 3\n"
SUB = """
module sub #(parameter W = 2) (input clk, input rst, input req,
                               output reg [W-1:0] cnt);
  initial cnt = 0;
  always @(posedge clk) if (rst) cnt <= 0; else if (req) cnt <= cnt + 1;
`ifdef FORMAL
%s
`endif
endmodule
"""
WRAPS = """
  always @(posedge clk) begin
    wraps: assert property (disable iff (rst) req && cnt == `LAST |=> cnt == 0);
  end
"""
WRAPS_TWIN = """
  reg p = 0;
  always @(posedge clk) p <= req && cnt == `LAST && !rst;
  always @* wraps: assert (!(p && cnt != 0 && !rst));
"""
TOP = """
module top(input clk, input rst, input a, input b);
`ifdef NARROW
  localparam W1 = 2;
`else
  localparam W1 = 3;
`endif
  wire [1:0] c0;
  wire [W1-1:0] c1;
  sub #(.W(2)) u0 (.clk(clk), .rst(rst), .req(a), .cnt(c0));
  sub #(.W(W1)) u1 (.clk(clk), .rst(rst), .req(b), .cnt(c1));
`ifdef NARROW
%s
`endif
endmodule
"""
HELD = """
  held: assert property (@(posedge clk) a [*5] |-> c0 != 1);
"""
HELD_TWIN = """
  reg a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  always @(posedge clk) begin a1 <= a; a2 <= a1; a3 <= a2; a4 <= a3; end
  always @* held: assert (!(a && a1 && a2 && a3 && a4 && c0 == 1));
"""
FILE_DESIGNS = [
    ("sva_files", 8, [],
     [("defs.sv", DEFS), ("sub.sv", SUB % WRAPS), ("top.sv", TOP % HELD)],
     DEFS + SUB % WRAPS_TWIN + TOP % HELD_TWIN),
    ("sva_files_narrow", 8, ["NARROW"],
     [("defs.sv", DEFS), ("sub.sv", SUB % WRAPS), ("top.sv", TOP % HELD)],
     DEFS + SUB % WRAPS_TWIN + TOP % HELD_TWIN),
]


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=600)


def where(label):
    """`file:line:col` of a source location, or the label itself."""
    m = re.match(r"(?:.*/)?([^/:]+):(\d+)[.:](\d+)", label)
    return "%s:%s:%s" % m.groups() if m else label


def run_orvane(work, name, depth, files=None, defines=()):
    sources = [os.path.join(work, name + ".sv")] if files is None else files
    p = run(["orvane-check"] + sources + ["-D" + d for d in defines] +
            ["--top", "top", "--depth", str(depth), "--engine", "bmc",
             "--json"])
    try:
        problem = json.loads(p.stdout)["problems"][0]
    except (ValueError, KeyError, IndexError):
        return {"error": p.stderr.strip()[-400:]}
    covers = {where(c["label"]): c["step"] if c["reached"] else None
              for c in problem["covers"]}
    return {"verdict": (problem["status"], problem.get("step")),
            "covers": covers,
            "vacuous": problem.get("vacuous_step")}


FLOW = ("read_verilog -sv -formal {defines}{src}; prep -top top; chformal -assume -early; "
        "memory_nordff; memory_map -formal; async2sync; dffunmap; "
        "setundef -anyseq; write_smt2 -wires {smt2}")


def smtbmc_model(base, verilog, defines=()):
    with open(base + ".sv", "w") as f:
        f.write(verilog)
    run(["yosys", "-q", "-p", FLOW.format(
        defines="".join("-D%s " % d for d in defines), src=base + ".sv",
        smt2=base + ".smt2")])
    return base + ".smt2"


def smtbmc(smt2, args):
    out = run(["yosys-smtbmc", "-s", "z3"] + args + [smt2]).stdout
    steps = re.findall(r"Checking assertions in step (\d+)", out)
    if "Status: PASSED" in out:
        return ("pass", None, out)
    if "BMC failed!" in out and steps:
        return ("fail", int(steps[-1]), out)
    if "Status: FAILED" in out:
        return ("fail", None, out)
    return ("error: " + out.strip()[-400:], None, out)


def run_smtbmc(work, name, depth, verilog, defines=()):
    base = os.path.join(work, name + ".smtbmc")
    smt2 = smtbmc_model(base, verilog, defines)
    status, step, _ = smtbmc(smt2, ["-t", str(depth)])
    result = {"verdict": (status, step), "covers": {}, "vacuous": None}
    if re.search(r"\bcover\s*\(", verilog):
        out = smtbmc(smt2, ["-c", "-t", str(depth)])[2]
        for label, step in re.findall(
                r"Reached cover statement at (\S+)(?: \(\S+\))? in step (\d+)", out):
            result["covers"][where(label)] = int(step)
        for label in re.findall(r"Unreached cover statement at (\S+)", out):
            result["covers"][where(label.rstrip("."))] = None
    if re.search(r"\bassume\s*\(", verilog):
        # Some run satisfies the assumptions through step k when an
        # assertion that never holds fails, checked at step k alone.
        base = os.path.join(work, name + ".reach")
        reach = smtbmc_model(base, verilog.replace(
            "endmodule", "  always @* assert (1'b0);\nendmodule"), defines)
        def reaches(k):
            return smtbmc(reach, ["-t", "%d:%d" % (k, k + 1)])[0] == "fail"
        if not reaches(depth - 1):
            low, high = -1, depth - 1
            while high - low > 1:
                middle = (low + high) // 2
                if reaches(middle):
                    low = middle
                else:
                    high = middle
            result["vacuous"] = high
    return result


def compare(work, name, depth, verilog, twin=None, files=None, defines=()):
    """`twin`: what yosys-smtbmc checks in place of `verilog`; `files`:
    (name, text) of a design in several files, in place of `verilog`."""
    paths = None
    if files is None:
        with open(os.path.join(work, name + ".sv"), "w") as f:
            f.write(verilog)
    else:
        os.makedirs(os.path.join(work, name), exist_ok=True)
        paths = [os.path.join(work, name, file) for file, _ in files]
        for path, (_, text) in zip(paths, files):
            with open(path, "w") as f:
                f.write(text)
    ours = run_orvane(work, name, depth, paths, defines)
    theirs = run_smtbmc(work, name, depth, twin or verilog, defines)
    if "error" in ours:
        return name, False, "orvane-check: " + ours["error"]
    status, step = ours["verdict"]
    # A proof is a pass of the bound too.
    ours["verdict"] = ("pass" if status == "proved" else status, step)
    # Cover labels name the statement: the label, or file:line:col.
    ours["covers"] = {k.split(":", 1)[-1] if ":" in k else k: v
                      for k, v in ours["covers"].items()}
    theirs["covers"] = {k.split(":", 1)[-1] if ":" in k else k: v
                        for k, v in theirs["covers"].items()}
    if ours != theirs:
        return name, False, "orvane-check %s, yosys-smtbmc %s" % (ours, theirs)
    verdict = status if step is None else "fail at %d" % step
    extra = ""
    if ours["covers"]:
        extra += ", covers " + ", ".join(
            "%s %s" % (k, "unreached" if v is None else "at %d" % v)
            for k, v in sorted(ours["covers"].items()))
    if ours["vacuous"] is not None:
        extra += ", vacuous from step %d" % ours["vacuous"]
    return name, True, verdict + extra


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--work", required=True)
    ap.add_argument("-j", type=int, default=4)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    for name, text in FILES.items():
        with open(os.path.join(args.work, name), "w") as f:
            f.write(text)
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        designs = DESIGNS + [(name, depth, design % statements,
                              design % monitor)
                             for name, depth, design, statements, monitor
                             in SVA_DESIGNS] + [
                                 (name, depth, None, twin, files, defines)
                                 for name, depth, defines, files, twin
                                 in FILE_DESIGNS]
        results = list(pool.map(lambda d: compare(args.work, *d), designs))
    bad = 0
    for name, agree, text in results:
        if agree:
            print("%s: %s" % (name, text))
        else:
            bad += 1
            print("MISMATCH %s: %s" % (name, text))
    print("%d designs, %d mismatches" % (len(results), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
