#!/usr/bin/env python3
"""Run the benchmarks of orvane-opt against mlir-opt and write the report.

    python3 bench/run.py                      # everything, full sizes
    python3 bench/run.py --workloads 1,2 --quick
    python3 bench/run.py --report-only        # rebuild docs/ from bench/results/

Each case runs the same shape of input through build/bin/orvane-opt ("ours";
$ORVANE_BUILD_DIR/bin/orvane-opt when that is set)
and /usr/lib/llvm-22/bin/mlir-opt ("peer"), alternating the two run by run.
Raw figures go to bench/results/<case>.json, one record per side and size; a
partial re-run replaces only the records it measures. --quick writes its
figures and report under bench/work/quick/ and leaves the committed results
and docs/performance.md alone. Python standard library
only; the plot needs matplotlib and is skipped without it.
"""
import argparse
import hashlib
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import threading
import time
from datetime import datetime, timezone

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import report  # noqa: E402

BUILD = os.environ.get("ORVANE_BUILD_DIR", os.path.join(ROOT, "build"))
OURS = os.path.join(BUILD, "bin", "orvane-opt")
PEER = "/usr/lib/llvm-22/bin/mlir-opt"
WORK = os.path.join(HERE, "work")
RESULTS = os.path.join(HERE, "results")

FORMAL_OURS = "--pass-pipeline=builtin.module(verif.formal(canonicalize,cse))"
FORMAL_PEER = "--pass-pipeline=builtin.module(func.func(canonicalize,cse))"

# A case: its workload, what the size counts, and per side the generator, the
# input form ("text", or "bc" for bytecode written by the same tool) and the
# extra flags.
CASES = {
    "w1-text": dict(workload=1, unit="statement",
                    title="statements, text to text",
                    ours=("stmts-verif", "text", []),
                    peer=("stmts-cf", "text", [])),
    "w1-to-bc": dict(workload=1, unit="statement",
                     title="statements, text to bytecode",
                     ours=("stmts-verif", "text", ["--emit-bytecode"]),
                     peer=("stmts-cf", "text", ["--emit-bytecode"])),
    # Under callgrind the supervised read of 10^5 statements runs past its
    # own time limit (5 s) and is refused, as it should be.
    "w1-from-bc": dict(workload=1, unit="statement",
                       title="statements, bytecode to text",
                       ours=("stmts-verif", "bc", []),
                       peer=("stmts-cf", "bc", []), callgrind_max=10**4),
    "w2-canon": dict(workload=2, unit="statement",
                     title="statements, --canonicalize",
                     ours=("canon-verif", "text", ["--canonicalize"]),
                     peer=("canon-cf", "text", ["--canonicalize"])),
    "w2-none": dict(workload=2, unit="statement",
                    title="the same statements, no pass (to subtract)",
                    ours=("canon-verif", "text", []),
                    peer=("canon-cf", "text", [])),
    "w3-bmc": dict(workload=3, unit="state value",
                   title="one bmc problem, text to text",
                   ours=("bmc-verif", "text", []),
                   peer=("bmc-func", "text", []), max_size=10**5),
    "w3-formal-none": dict(workload=3, unit="harness",
                           title="harnesses, text to text (no passes)",
                           ours=("formal-verif", "text", []),
                           peer=("formal-func", "text", []), max_size=10**5,
                           callgrind_max=10**4),
    "w3-formal-mt": dict(workload=3, unit="harness",
                         title="harnesses, canonicalize+cse, threads",
                         ours=("formal-verif", "text", [FORMAL_OURS]),
                         peer=("formal-func", "text", [FORMAL_PEER]),
                         max_size=10**5, callgrind_max=10**4),
    "w3-formal-st": dict(workload=3, unit="harness",
                         title="harnesses, canonicalize+cse, one thread",
                         ours=("formal-verif", "text",
                               [FORMAL_OURS, "--mlir-disable-threading"]),
                         peer=("formal-func", "text",
                               [FORMAL_PEER, "--mlir-disable-threading"]),
                         max_size=10**5, callgrind_max=10**4),
}
SIDES = {"ours": OURS, "peer": PEER}


def rel(path):
    return os.path.relpath(path, ROOT)


def machine():
    cpu = platform.processor()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kb = int(f.readline().split()[1])
            mem = f"{kb / 2**20:.1f} GiB"
    except (OSError, ValueError, IndexError):
        pass
    rev = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                         capture_output=True, text=True).stdout.strip()
    peer = subprocess.run([PEER, "--version"], capture_output=True,
                          text=True).stdout.split("\n")
    return {"cpu": cpu, "cores": os.cpu_count(), "memory": mem,
            "kernel": platform.release(), "python": platform.python_version(),
            "git": rev, "peer": " ".join(l.strip() for l in peer[:2]),
            "date": datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")}


def make_input(side, case, size):
    """Write the input of one side at one size; return its path."""
    gname, form, _ = case[side]
    os.makedirs(os.path.join(WORK, "in"), exist_ok=True)
    text = os.path.join(WORK, "in", f"{gname}-{size}.mlir")
    if not os.path.exists(text):
        # In a child process: this one must stay small (see run_once).
        subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), gname,
                        str(size), text + ".tmp"], check=True)
        os.replace(text + ".tmp", text)
    if form == "text":
        return text
    bc = os.path.join(WORK, "in", f"{gname}-{size}.mlirbc")
    if not os.path.exists(bc):
        subprocess.run([SIDES[side], text, "--emit-bytecode", "-o", bc],
                       check=True)
    return bc


def command(side, case, name, size):
    inp = make_input(side, case, size)
    os.makedirs(os.path.join(WORK, "out"), exist_ok=True)
    out = os.path.join(WORK, "out", f"{name}-{side}-{size}")
    return [SIDES[side], inp] + case[side][2] + ["-o", out], out


def peak_kb(pid):
    """The peak resident set (VmHWM, KiB) of a live process, or None."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def run_once(cmd):
    """Wall time and peak resident set (KiB) of one run of cmd.

    The peak comes from /usr/bin/time: a child forked from this Python
    process would be charged with this process's resident set up to its
    exec, so the tool is forked from time's small process instead.

    time reports the largest peak of the tool's processes, not their sum.
    orvane-opt does its work in a child that it forks after start-up and
    supervises; the two peaks are therefore added, from the processes'
    VmHWM sampled every millisecond while they run (the child's exact peak
    is time's when that is clearly above the parent's). The sum counts the
    pages that the child shares with its parent twice: it overstates the
    start-up, and the shared pages cancel in the per-statement figures."""
    rss_file = os.path.join(WORK, "rss.txt")
    peaks = {}  # (depth below the tool, pid) -> VmHWM
    done = threading.Event()

    def sample(top):
        while not done.is_set():
            for tool in children(top):
                for depth, pid in [(0, tool)] + [(1, c) for c in
                                                 children(tool)]:
                    kb = peak_kb(pid)
                    if kb is not None:
                        peaks[(depth, pid)] = max(kb, peaks.get((depth, pid),
                                                                0))
            done.wait(0.001)

    start = time.perf_counter()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_file] +
                            cmd, stdout=subprocess.DEVNULL)
    sampler = threading.Thread(target=sample, args=(proc.pid,))
    sampler.start()
    proc.wait()
    wall = time.perf_counter() - start
    done.set()
    sampler.join()
    if proc.returncode:
        raise SystemExit(f"failed ({proc.returncode}): {' '.join(cmd)}")
    with open(rss_file) as f:
        largest = int(f.read().split()[-1])
    parent = [kb for (depth, _), kb in peaks.items() if depth == 0]
    child = [kb for (depth, _), kb in peaks.items() if depth == 1]
    if not parent or not child:
        return wall, largest
    parent_kb, child_kb = max(parent), max(child)
    # The parent grows a little after the fork, past its last sample.
    if largest > parent_kb + 4096:
        child_kb = max(child_kb, largest)
    return wall, parent_kb + child_kb


def callgrind(cmd, tag):
    """Instructions executed by cmd, counted by callgrind (all threads and
    processes).

    A forked child starts with its parent's counts; dumping (and so zeroing)
    them before each fork counts every instruction once."""
    os.makedirs(os.path.join(WORK, "callgrind"), exist_ok=True)
    outf = os.path.join(WORK, "callgrind", f"{tag}.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--dump-before=fork",
                    "--callgrind-out-file=" + outf + ".%p"] + cmd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    total = 0
    d = os.path.dirname(outf)
    for fn in os.listdir(d):
        if fn.startswith(os.path.basename(outf) + "."):
            path = os.path.join(d, fn)
            with open(path) as f:
                for line in f:
                    if line.startswith(("summary:", "totals:")):
                        total += int(line.split()[1])
                        break
            # Keep only the newest profile per tag, for callgrind_annotate.
            os.replace(path, outf)
    return total


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def load(name):
    path = os.path.join(RESULTS, f"{name}.json")
    if os.path.exists(path):
        with open(path) as f:
            return json.load(f)
    return {"case": name, "records": {}}


def save(name, data):
    os.makedirs(RESULTS, exist_ok=True)
    path = os.path.join(RESULTS, f"{name}.json")
    with open(path + ".tmp", "w") as f:
        json.dump(data, f, indent=1, sort_keys=True)
    os.replace(path + ".tmp", path)


def measure(name, case, sizes, args, info):
    data = load(name)
    data.update(title=case["title"], workload=case["workload"],
                unit=case["unit"])
    for size in sizes:
        cmds = {s: command(s, case, name, size) for s in SIDES}
        # Small inputs are quick and noisy: run them more often.
        runs = args.runs if size >= 10**4 else 3 * args.runs
        times = {s: [] for s in SIDES}
        rss = {s: [] for s in SIDES}
        for s in SIDES:  # warm the page cache and the file system
            run_once(cmds[s][0])
        for r in range(runs):
            order = list(SIDES) if r % 2 == 0 else list(SIDES)[::-1]
            for s in order:
                wall, kb = run_once(cmds[s][0])
                times[s].append(wall)
                rss[s].append(kb)
        for s in SIDES:
            cmd, out = cmds[s]
            rec = {"size": size, "side": s, "cmd": " ".join(map(rel, cmd)),
                   "times": times[s], "time": statistics.median(times[s]),
                   "rss_kb": statistics.median(rss[s]),
                   "in_bytes": os.path.getsize(cmd[1]),
                   "out_bytes": os.path.getsize(out), "out_sha": digest(out),
                   "machine": info}
            cg_max = min(args.callgrind_max, case.get("callgrind_max", 10**9))
            if not args.no_callgrind and size <= cg_max:
                rec["ir"] = callgrind(cmd, f"{name}-{s}-{size}")
            # A count left out by the options is kept from the last run; one
            # that the case leaves out is not.
            old = data["records"].get(f"{s}-{size}", {})
            if ("ir" not in rec and "ir" in old and
                    size <= case.get("callgrind_max", 10**9)):
                rec["ir"] = old["ir"]
            data["records"][f"{s}-{size}"] = rec
            print(f"{name:15} {s:4} {size:>8}: {rec['time']*1e3:9.1f} ms "
                  f"{rec['rss_kb']/1024:8.1f} MiB"
                  + (f" {rec['ir']:>14,} Ir" if "ir" in rec else ""),
                  flush=True)
        save(name, data)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--workloads", default="1,2,3,4",
                    help="comma-separated workload numbers (default all)")
    ap.add_argument("--cases", help="comma-separated case names, e.g. "
                    "w1-text,w3-bmc (overrides --workloads)")
    ap.add_argument("--sizes", help="comma-separated sizes (besides 0, the "
                    "empty input, which is always run)")
    ap.add_argument("--quick", action="store_true",
                    help="sizes 10^3 and 10^4 only; results and report go to "
                    "bench/work/quick/, not to bench/results/ and docs/")
    ap.add_argument("--runs", type=int, default=5,
                    help="timed runs per side and size (default 5; three "
                    "times as many below 10^4)")
    ap.add_argument("--callgrind-max", type=int, default=10**5,
                    help="largest size counted with callgrind (default 10^5)")
    ap.add_argument("--no-callgrind", action="store_true")
    ap.add_argument("--report-only", action="store_true",
                    help="only rebuild docs/performance.md and the plot")
    args = ap.parse_args()
    global RESULTS
    docs = None
    if args.quick:
        docs = os.path.join(WORK, "quick")
        RESULTS = os.path.join(docs, "results")
    if args.runs < 5:
        ap.error("--runs must be at least 5")

    if not args.report_only:
        for tool in (OURS, PEER):
            if not os.access(tool, os.X_OK):
                raise SystemExit(f"missing {tool}: build first")
        if not args.no_callgrind and not shutil.which("valgrind"):
            raise SystemExit("valgrind not found (or pass --no-callgrind)")
        wanted = {int(w) for w in args.workloads.split(",")}
        names = (args.cases.split(",") if args.cases else
                 [n for n, c in CASES.items() if c["workload"] in wanted])
        # Workload 4 (sizes) reads the inputs of workload 1.
        if 4 in wanted and not args.cases and "w1-to-bc" not in names:
            names.append("w1-to-bc")
        if args.sizes:
            base = [int(float(s)) for s in args.sizes.split(",")]
        elif args.quick:
            base = [10**3, 10**4]
        else:
            base = [10**3, 10**4, 10**5, 10**6]
        info = machine()
        for name in names:
            case = CASES[name]
            sizes = [0] + [s for s in base if s <= case.get("max_size", 10**9)]
            measure(name, case, sizes, args, info)
    report.write_all(ROOT, RESULTS, CASES, docs)


if __name__ == "__main__":
    main()
