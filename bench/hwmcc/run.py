#!/usr/bin/env python3
"""Runs orvane-check and ABC on a set of hardware model checking benchmarks.

A set is a directory laid out as the 2019 competition's track is here:
btor2/ (the models), aig/ (their bit-level AIGER twins, same relative paths
with .aig) and answers.json (per model the known answer and the 2019
entrants' verdicts and times). Every BTOR2 model goes to orvane-check, every
AIGER twin to ABC's pdr and bmc3, N jobs at a time, each with the same time
limit; each job's wall time, CPU time and peak resident memory are measured.
Writes the raw results as JSON and the report as markdown (report.py).

    bench/hwmcc/run.py SETDIR [-j N] [--timeout S] [--engines LIST]
        [--orvane PATH] [--orvane-args ARGS ...] [--files REGEX] [--limit N]
        [--out results.json] [--report report.md] [--dry-run]

Python standard library only.
"""
import argparse
import json
import os
import platform
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import report  # noqa: E402

BTOR2_SUFFIXES = (".btor2", ".btor")
ABC_ENGINES = ("abc-pdr", "abc-bmc3")
# orvane-aig-check, the bit-level track: our own engines on the same AIGER
# twins that ABC reads.
ENGINES = ("orvane", "orvane-aig") + ABC_ENGINES

# ABC gets its model under this fixed name in a scratch directory, so that
# nothing in a file's name can reach its command line (ABC splits commands
# on ';' and words on blanks, whatever the quoting).
ABC_MODEL = "model.aig"
# The preparation for the engines: to a logic network, registers with a
# don't-care initial value made free, to an AIG, every register started at
# zero, the invariant constraints folded into the property.
ABC_PREP = "logic; undc; strash; zero; fold"
# Without the commands that some network may refuse.
ABC_PREP_FALLBACK = "strash; zero"
ABC_ENGINE_COMMAND = {"abc-pdr": "pdr -T {t}", "abc-bmc3": "bmc3 -T {t}"}
# Lines by which ABC reports a command it could not carry out; it then goes
# on with the next command, on whatever network it has.
ABC_ERROR = re.compile(r"error|cannot|failed|not available|unknown command|"
                       r"works only|is not defined|empty network", re.I)


def abc_script(engine, timeout, prep):
    """The whole ABC command line. The markers split the output into what
    the preparation said and what the engine said."""
    return ("read_aiger %s; echo @@prep; %s; echo @@engine; %s; "
            "echo @@status; print_status" % (
                ABC_MODEL, prep,
                ABC_ENGINE_COMMAND[engine].format(t=_seconds(timeout))))


def _seconds(timeout):
    return "%d" % timeout if float(timeout).is_integer() else "%g" % timeout


#===----------------------------------------------------------------------===#
# Running one job
#===----------------------------------------------------------------------===#


LIMIT = os.path.join(HERE, "limit.py")
# Set when the run is being stopped; the wrappers still running are told to
# stop, and they kill their tools.
STOPPING = threading.Event()
LIVE = set()
LIVE_LOCK = threading.Lock()


def run_limited(cmd, limit, cwd=None, memory_mb=0):
    """Runs `cmd` under limit.py, which kills its process group at `limit`
    seconds. Returns the wall and CPU seconds, the peak resident set (KiB),
    the exit status or signal, whether it was killed, and its output."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryDirectory(prefix="hwmcc-") as scratch:
        result = os.path.join(scratch, "result.json")
        wrapper = [sys.executable, "-S", LIMIT, repr(float(limit)),
                   str(memory_mb), result, "--"] + list(cmd)
        try:
            with LIVE_LOCK:
                if STOPPING.is_set():
                    raise OSError("the run was stopped")
                proc = subprocess.Popen(wrapper, cwd=cwd,
                                        stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err)
                LIVE.add(proc)
            try:
                # The wrapper kills at the limit; this is in case it cannot.
                proc.wait(timeout=limit + 60)
            finally:
                with LIVE_LOCK:
                    LIVE.discard(proc)
            with open(result) as f:
                run = json.load(f)
        except (subprocess.TimeoutExpired, OSError, ValueError) as error:
            run = {"wall": limit, "cpu": 0, "maxrss_kib": None, "exit": None,
                   "signal": None, "killed": False,
                   "wrapper_error": str(error)}
        out.seek(0)
        err.seek(0)
        run["stdout"] = out.read().decode("utf-8", "replace")
        run["stderr"] = err.read().decode("utf-8", "replace")
        return run


def stop(signum, frame):
    with LIVE_LOCK:
        STOPPING.set()
        for proc in LIVE:
            proc.terminate()


def _tail(text, lines=3):
    return " | ".join(line.strip()
                      for line in text.strip().splitlines()[-lines:])


#===----------------------------------------------------------------------===#
# Verdicts
#===----------------------------------------------------------------------===#
# Every engine's run becomes one of these statuses:
#   proved   the property holds at every step (a claim: safe)
#   fail     a violation at `step` (a claim: unsafe)
#   pass     no violation up to `bound` steps (no claim)
#   unknown  the engine gave up, at its own limit
#   timeout  killed at the time limit plus the margin
#   error    anything else (bad input, a crash, output not understood)


def wrapper_verdict(run):
    """Timeouts, crashes and failures to run, the same for every tool."""
    if run.get("wrapper_error"):
        return {"status": "error", "message": "the job's wrapper failed: " +
                run["wrapper_error"]}
    if run["killed"]:
        return {"status": "timeout"}
    if run["signal"]:
        return {"status": "error",
                "message": "killed by signal %d" % run["signal"] + (
                    ": " + _tail(run["stderr"]) if run["stderr"].strip()
                    else "")}
    if run["exit"] == 127 and run["stderr"].startswith("cannot run "):
        return {"status": "error", "message": _tail(run["stderr"])}
    return None


def orvane_verdict(run):
    """orvane-check's --json document: one problem per model, in practice;
    a model is unsafe when a problem fails and safe when all are proved."""
    early = wrapper_verdict(run)
    if early:
        return early
    try:
        problems = json.loads(run["stdout"])["problems"]
        statuses = [p["status"] for p in problems]
    except (ValueError, KeyError, TypeError):
        return {"status": "error",
                "message": "exit %s, no JSON report: %s" % (
                    run["exit"],
                    _tail(run["stderr"] or run["stdout"]) or "no output")}
    if not problems:
        return {"status": "error", "message": "no problem in the model"}
    fails = [p for p in problems if p["status"] == "fail"]
    if fails:
        return {"status": "fail",
                "step": min((p["step"] for p in fails if "step" in p),
                            default=None)}
    if all(s == "proved" for s in statuses):
        return {"status": "proved"}
    for status in ("error", "unknown"):
        if status in statuses:
            p = next(p for p in problems if p["status"] == status)
            return {"status": status, "message": p.get("message", "")}
    if all(s in ("pass", "proved") for s in statuses):
        return {"status": "pass",
                "bound": min(p.get("bound", 0) for p in problems
                             if p["status"] == "pass")}
    return {"status": "error",
            "message": "unexpected statuses %s" % sorted(set(statuses))}


def aig_check_verdict(run):
    """orvane-aig-check's one line: `safe (...)`, `unsafe (..., fails at step
    K, replayed, ...)` or `unknown (...)`. It prints an answer only after
    certifying the invariant or replaying the counterexample."""
    early = wrapper_verdict(run)
    if early:
        return early
    line = (run["stdout"].splitlines() or [""])[0]
    if run["exit"] == 0 and line.startswith("safe (") and "certified" in line:
        return {"status": "proved"}
    m = re.match(r"unsafe \(.*fails at step (\d+), replayed", line)
    if run["exit"] == 0 and m:
        return {"status": "fail", "step": int(m.group(1))}
    if run["exit"] == 2 and line.startswith("unknown"):
        return {"status": "unknown", "message": line}
    return {"status": "error",
            "message": "exit %s: %s" % (run["exit"], _tail(
                run["stdout"] + run["stderr"]) or "no output")}


def abc_split(stdout):
    """The parts of ABC's output between the script's markers."""
    parts, key = {"read": []}, "read"
    for line in stdout.splitlines():
        if line.strip() in ("@@prep", "@@engine", "@@status"):
            key = line.strip()[2:]
            parts[key] = []
        else:
            parts[key].append(line)
    return {k: "\n".join(v) for k, v in parts.items()}


def abc_complaint(stdout, part):
    """What ABC complained of while reading the model ("read") or preparing
    the network ("prep"), if anything."""
    for line in abc_split(stdout).get(part, "").splitlines():
        if ABC_ERROR.search(line) and "ABC command line" not in line:
            return line.strip()
    return None


def abc_verdict(run):
    early = wrapper_verdict(run)
    if early:
        return early
    unread = abc_complaint(run["stdout"], "read")
    if unread:
        return {"status": "error", "message": unread}
    parts = abc_split(run["stdout"])
    engine, status = parts.get("engine", ""), parts.get("status", "")
    m = re.search(r"Status = (-?\d+)", status)
    if not m:
        return {"status": "error",
                "message": "no status: " +
                _tail(run["stdout"] + run["stderr"])}
    code = int(m.group(1))
    if code == 1:
        # Say so only when the engine's own words agree.
        if "Property proved" in engine:
            return {"status": "proved"}
        return {"status": "error",
                "message": "status 1 without a proof: " + _tail(engine)}
    if code == 0:
        frame = re.search(r"CEX: .*Frame =\s*(\d+)", status)
        said = re.search(r"was asserted in frame (\d+)", engine)
        if frame and said and frame.group(1) == said.group(1):
            return {"status": "fail", "step": int(frame.group(1))}
        return {"status": "error",
                "message": "status 0 without a counterexample: " +
                _tail(engine)}
    bmc = re.search(r"No output asserted in (\d+) frames", engine)
    if bmc:
        return {"status": "pass", "bound": int(bmc.group(1)),
                "message": _tail(engine, 1)}
    return {"status": "unknown", "message": _tail(engine, 1)}


#===----------------------------------------------------------------------===#
# The set and the jobs
#===----------------------------------------------------------------------===#


def find_models(setdir):
    """Relative paths of the BTOR2 models under SETDIR/btor2, sorted."""
    base = os.path.join(setdir, "btor2")
    models = []
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(BTOR2_SUFFIXES):
                models.append(
                    os.path.relpath(os.path.join(dirpath, name), base))
    return sorted(models)


def aig_twin(setdir, model):
    path = os.path.join(setdir, "aig", os.path.splitext(model)[0] + ".aig")
    return path if os.path.isfile(path) else None


class Engine:
    """One configuration to run on every model: a name, how to build its
    command and how to read its verdict."""

    def __init__(self, name, kind, args=()):
        self.name, self.kind, self.args = name, kind, list(args)

    def command(self, opts, setdir, model, prep=ABC_PREP):
        """The argument vector and the file it reads (None: nothing to run)."""
        if self.kind == "orvane":
            path = os.path.abspath(os.path.join(setdir, "btor2", model))
            return ([opts.orvane, path] + self.args +
                    ["--json", "--timeout", _seconds(opts.timeout)], path)
        twin = aig_twin(setdir, model)
        if twin is None:
            return None, None
        if self.kind == "orvane-aig":
            twin = os.path.abspath(twin)
            return ([opts.aig_check] + self.args +
                    ["--timeout", _seconds(opts.timeout), twin], twin)
        return ([opts.abc, "-c", abc_script(self.kind, opts.timeout, prep)],
                os.path.abspath(twin))

    def describe(self, opts):
        """The command with placeholders, for the report."""
        if self.kind == "orvane":
            return " ".join(["orvane-check", "FILE.btor2"] + self.args +
                            ["--json", "--timeout", _seconds(opts.timeout)])
        if self.kind == "orvane-aig":
            return " ".join(["orvane-aig-check"] + self.args +
                            ["--timeout", _seconds(opts.timeout), "FILE.aig"])
        return "berkeley-abc -c '%s'" % abc_script(
            self.kind, opts.timeout, ABC_PREP).replace(ABC_MODEL, "FILE.aig")


def run_job(opts, engine, setdir, model):
    cmd, path = engine.command(opts, setdir, model)
    record = {"file": model, "engine": engine.name}
    if cmd is None:
        record.update(status="missing", message="no AIGER twin",
                      wall=None, cpu=None, maxrss_kib=None)
        return record
    limit = opts.timeout + opts.margin
    if engine.kind == "orvane":
        run = run_limited(cmd, limit, memory_mb=opts.memory)
        record.update(orvane_verdict(run))
    elif engine.kind == "orvane-aig":
        run = run_limited(cmd, limit, memory_mb=opts.memory)
        record.update(aig_check_verdict(run))
    else:
        with tempfile.TemporaryDirectory(prefix="hwmcc-abc-") as scratch:
            os.symlink(path, os.path.join(scratch, ABC_MODEL))
            run = run_limited(cmd, limit, cwd=scratch, memory_mb=opts.memory)
            problem = (None if wrapper_verdict(run) else
                       abc_complaint(run["stdout"], "prep"))
            if problem:
                first = run
                cmd, _ = engine.command(opts, setdir, model, ABC_PREP_FALLBACK)
                run = run_limited(cmd, limit, cwd=scratch,
                                  memory_mb=opts.memory)
                # The model's time is both runs'.
                run["wall"] += first["wall"]
                run["cpu"] += first["cpu"]
                run["maxrss_kib"] = max(run["maxrss_kib"] or 0,
                                        first["maxrss_kib"] or 0) or None
                record["recipe"] = "fallback: " + ABC_PREP_FALLBACK
                record["recipe_reason"] = problem
        record.update(abc_verdict(run))
    if run["wall"] > opts.timeout and record["status"] in ("proved", "fail"):
        record["late"] = True
    record.update(wall=round(run["wall"], 3), cpu=round(run["cpu"], 3),
                  maxrss_kib=run["maxrss_kib"], exit=run["exit"],
                  signal=run["signal"])
    return record


#===----------------------------------------------------------------------===#
# Machine and versions
#===----------------------------------------------------------------------===#


def _first_line(cmd, pattern=None, stderr=True):
    """The first line of a command's output (that matches `pattern`)."""
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if not stderr and p.returncode:
        return None
    for line in (p.stdout + (p.stderr if stderr else "")).splitlines():
        if line.strip() and (pattern is None or re.search(pattern, line)):
            return line.strip()
    return None


def machine():
    cpu = None
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = None
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    memory = round(int(line.split()[1]) / 2**20, 1)
    except OSError:
        pass
    return {
        "nproc": len(os.sched_getaffinity(0)),
        "cpu": cpu or platform.processor() or platform.machine(),
        "memory_gib": memory,
        "kernel": platform.release(),
        "python": platform.python_version(),
        "load_at_start": [round(x, 2) for x in os.getloadavg()],
    }


def versions(opts, engines):
    out = {}
    if any(e.kind == "orvane" for e in engines):
        out["orvane-check"] = _first_line([opts.orvane, "--version"],
                                          r"Orvane Verif|version") or "unknown"
        tree = _first_line(["git", "-C", os.path.dirname(
            os.path.abspath(opts.orvane)), "describe", "--always", "--dirty"],
            stderr=False)
        if tree:
            out["orvane-check tree"] = tree
    if any(e.kind == "orvane-aig" for e in engines):
        tree = _first_line(["git", "-C", os.path.dirname(
            os.path.abspath(opts.aig_check)), "describe", "--always",
            "--dirty"], stderr=False)
        if tree:
            out["orvane-aig-check tree"] = tree
    if any(e.kind in ABC_ENGINES for e in engines):
        out["abc"] = _first_line([opts.abc, "-c", "version"],
                                 r"ABC \d") or "unknown"
        package = _first_line(["dpkg-query", "-W", "-f", "${Version}",
                               "berkeley-abc"], stderr=False)
        if package:
            out["abc package"] = "berkeley-abc " + package
    return out


def orvane_help(opts):
    try:
        p = subprocess.run([opts.orvane, "--help"], capture_output=True,
                           text=True, timeout=30)
        return p.stdout + p.stderr
    except (OSError, subprocess.TimeoutExpired):
        return ""


def orvane_default_args(opts):
    """--prove when this orvane-check has it, else a deep bounded check."""
    return ["--prove"] if re.search(r"--prove\b", orvane_help(opts)) else [
        "--depth", "1000"]


#===----------------------------------------------------------------------===#
# Main
#===----------------------------------------------------------------------===#


def make_engines(opts):
    engines = []
    for kind in opts.engines:
        if kind == "orvane":
            configs = ([shlex.split(a) for a in opts.orvane_args]
                       if opts.orvane_args else [orvane_default_args(opts)])
            # Each job's share of the cores, named in the command, unless
            # the arguments give their own.
            cores = (opts.cores and re.search(r"--cores\b", orvane_help(opts)))
            for args in configs:
                if cores and "--cores" not in args:
                    args = args + ["--cores", str(opts.cores)]
                name = "orvane-check" + ("".join(" " + a for a in args))
                engines.append(Engine(name, "orvane", args))
        elif kind == "orvane-aig":
            for args in [shlex.split(a) for a in opts.aig_args]:
                name = "orvane-aig-check" + ("".join(" " + a for a in args))
                engines.append(Engine(name, "orvane-aig", args))
        else:
            engines.append(Engine(kind, kind))
    return engines


def parse_args(argv=None):
    ap = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("setdir", help="directory with btor2/, aig/, answers.json")
    ap.add_argument("-j", "--jobs", type=int, default=1,
                    help="jobs at a time (default 1)")
    ap.add_argument("--timeout", type=float, default=60,
                    help="seconds per job (default 60)")
    ap.add_argument("--margin", type=float, default=10,
                    help="seconds after the timeout before a job is killed "
                    "(default 10)")
    ap.add_argument("--memory", type=int, default=0, metavar="MB",
                    help="address-space limit per job (default: none)")
    ap.add_argument("--engines", default=",".join(ENGINES),
                    help="comma-separated, of %s (default: all)"
                    % ", ".join(ENGINES))
    ap.add_argument("--orvane", default=os.path.join(ROOT, "build", "bin",
                                                     "orvane-check"),
                    help="the orvane-check to run (default build/bin/)")
    ap.add_argument("--orvane-args", action="append", metavar="ARGS",
                    help="orvane-check's arguments besides the file, --json "
                    "and --timeout, as one string; repeat for several "
                    "configurations (default: --prove if it has it, else "
                    "--depth 1000)")
    ap.add_argument("--aig-check", default=os.path.join(
        ROOT, "build", "bin", "orvane-aig-check"),
        help="the orvane-aig-check to run on the twins (default build/bin/)")
    ap.add_argument("--aig-args", action="append", metavar="ARGS",
                    help="orvane-aig-check's arguments besides the file and "
                    "--timeout, as one string; repeatable, each an engine of "
                    "its own (default: --engine pdr, one core as ABC's pdr)")
    ap.add_argument("--cores", type=int, default=1, metavar="N",
                    help="cores per orvane-check job, as ABC's engines have "
                    "one (default 1; 0: orvane-check's own default, the "
                    "CPUs it may run on)")
    ap.add_argument("--abc", default="berkeley-abc", help="the ABC to run")
    ap.add_argument("--files", metavar="REGEX",
                    help="only models whose relative path matches")
    ap.add_argument("--limit", type=int, metavar="N",
                    help="only the first N models (after --files)")
    ap.add_argument("--out", default=os.path.join(HERE, "results.json"),
                    help="raw results (default bench/hwmcc/results.json)")
    ap.add_argument("--report", default=os.path.join(HERE, "report.md"),
                    help="markdown report (default bench/hwmcc/report.md; "
                    "'-' for none)")
    ap.add_argument("--dry-run", action="store_true",
                    help="list the commands and run nothing")
    opts = ap.parse_args(argv)
    opts.engines = [e.strip() for e in opts.engines.split(",") if e.strip()]
    for e in opts.engines:
        if e not in ENGINES:
            ap.error("unknown engine '%s' (known: %s)" % (
                e, ", ".join(ENGINES)))
    if opts.files:
        try:
            opts.files = re.compile(opts.files)
        except re.error as error:
            ap.error("--files: %s" % error)
    if opts.jobs < 1 or opts.timeout <= 0 or opts.margin < 0:
        ap.error("-j must be at least 1, --timeout positive, --margin >= 0")
    if "orvane" in opts.engines and not opts.dry_run and not os.access(
            opts.orvane, os.X_OK):
        ap.error("no orvane-check at %s (--orvane PATH, or --engines "
                 "without orvane)" % opts.orvane)
    opts.aig_args = opts.aig_args or ["--engine pdr"]
    if "orvane-aig" in opts.engines and not opts.dry_run and not os.access(
            opts.aig_check, os.X_OK):
        ap.error("no orvane-aig-check at %s (--aig-check PATH, or --engines "
                 "without orvane-aig)" % opts.aig_check)
    if any(e in ABC_ENGINES for e in opts.engines) and not shutil.which(
            opts.abc):
        ap.error("no ABC at %s (--abc PATH)" % opts.abc)
    return opts


def select_models(opts):
    models = find_models(opts.setdir)
    if opts.files:
        models = [m for m in models if opts.files.search(m)]
    if opts.limit is not None:
        models = models[:opts.limit]
    return models


def main(argv=None):
    opts = parse_args(argv)
    if not os.path.isdir(os.path.join(opts.setdir, "btor2")):
        sys.exit("%s: no btor2/ directory" % opts.setdir)
    answers_path = os.path.join(opts.setdir, "answers.json")
    answers = {}
    if os.path.exists(answers_path):
        with open(answers_path) as f:
            answers = json.load(f)
    models = select_models(opts)
    engines = make_engines(opts)
    jobs = [(e, m) for m in models for e in engines]

    if opts.dry_run:
        for engine, model in jobs:
            cmd, path = engine.command(opts, opts.setdir, model)
            if cmd is None:
                print("# %s, %s: no AIGER twin" % (engine.name, model))
            elif engine.kind in ("orvane", "orvane-aig"):
                print(shlex.join(cmd))
            else:
                print("(cd SCRATCH && ln -s %s %s && %s)" % (
                    shlex.quote(path), ABC_MODEL, shlex.join(cmd)))
        print("# %d models, %d engines, %d jobs, %d at a time, killed at "
              "%s s" % (len(models), len(engines), len(jobs), opts.jobs,
                        _seconds(opts.timeout + opts.margin)),
              file=sys.stderr)
        return

    results = {
        "set": os.path.abspath(opts.setdir),
        "timeout": opts.timeout,
        "margin": opts.margin,
        "jobs": opts.jobs,
        "memory_mb": opts.memory or None,
        "started": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "machine": machine(),
        # What a job that does nothing measures: the wrapper's own share.
        "rss_floor_kib": run_limited(["true"], 30)["maxrss_kib"],
        "versions": versions(opts, engines),
        "engines": {e.name: e.describe(opts) for e in engines},
        "models": {m: {k: answers.get(m, {}).get(k) for k in
                       ("answer", "shortest_cex_step", "hwmcc19")}
                   for m in models},
        "runs": [],
    }
    done = 0
    lock = threading.Lock()
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)
    # The machine may be shared: the load while the jobs ran.
    load = []
    finished = threading.Event()

    def sample():
        while not finished.wait(10):
            load.append(os.getloadavg()[0])

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()

    def one(job):
        nonlocal done
        record = run_job(opts, job[0], opts.setdir, job[1])
        with lock:
            done += 1
            print("[%d/%d] %-10s %-8s %7s s %s" % (
                done, len(jobs), record["engine"][:10], record["status"],
                "-" if record["wall"] is None else "%.2f" % record["wall"],
                record["file"]), flush=True)
        return record

    # Longer jobs later would not shorten the run: every job may take the
    # whole limit. File order keeps a model's engines side by side.
    with ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        results["runs"] = list(pool.map(one, jobs))
    finished.set()
    if STOPPING.is_set():
        sys.exit("stopped: no results written")
    if load:
        results["machine"]["load_during"] = {
            "mean": round(sum(load) / len(load), 2),
            "max": round(max(load), 2)}
    results["finished"] = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    results["machine"]["load_at_end"] = [round(x, 2) for x in os.getloadavg()]
    with open(opts.out, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")
    print("wrote %s" % opts.out)
    if opts.report != "-":
        text = report.render([results])
        with open(opts.report, "w") as f:
            f.write(text)
        print("wrote %s" % opts.report)


if __name__ == "__main__":
    main()
