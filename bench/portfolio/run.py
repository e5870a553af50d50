#!/usr/bin/env python3
"""The checker's proof engines on a sample of the HWMCC'19 BTOR2 models,
against ABC's pdr on their AIGER twins, each verdict compared with the known
answer.

    python3 bench/portfolio/run.py [--timeout 60] [--jobs 3] [--out FILE.json]
        [--configs pdr,kind,auto,abc,bmc,aigbmc] [--answer safe|unsafe]

Configurations: `orvane-check FILE --prove --timeout T` with `--engine pdr`,
`--engine kind` and the default (`auto`); `bmc` is `--engine bmc --prove`
(Z3's bounded model checking alone) and `aigbmc` is `orvane-aig-check
--engine bmc` on the twin (bounded model checking on CaDiCaL), both on the
unsafe models only; `abc` is ABC's `pdr` on the twin. Prints a markdown table
and writes the raw records to --out. Standard library only.
"""
import argparse
import json
import os
import re
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("ORVANE_BUILD_DIR", os.path.join(ROOT, "build"))
SET = os.environ.get("ORVANE_HWMCC", "/work/shared/hwmcc19")

# Moderate models of every family that some engine answered in the
# competition within a minute: 22 safe, 10 unsafe.
SAMPLE = """
mann/safe/analog_estimation_convergence.btor
goel/industry/gen44/gen44.btor2
goel/opensource/vis_arrays_am2910_p1/vis_arrays_am2910_p1.btor2
goel/opensource/h_TreeArb/h_TreeArb.btor2
wolf/2019B/marlann_compute_cp_fail2-p0.btor
goel/industry/cal180/cal180.btor2
goel/industry/gen19/gen19.btor2
goel/industry/gen31/gen31.btor2
beem/collision.6.prop1-func-interl.btor2
wolf/2018A/zipcpu-busdelay-p02.btor
wolf/2018D/zipcpu-busdelay-p43.btor
wolf/2018D/zipcpu-zipmmu-p39.btor
goel/industry/cal40/cal40.btor2
beem/frogs.5.prop1-func-interl.btor2
wolf/2018D/picorv32-check-p09.btor
wolf/2018D/zipcpu-pfcache-p19.btor
wolf/2019C/vgasim_imgfifo-p058.btor
wolf/2019C/qspiflash_qflexpress_divfive-p032.btor
wolf/2019C/zipversa_composecrc_prf-p04.btor
wolf/2019C/qspiflash_dualflexpress_divthree-p089.btor
goel/industry/cal26/cal26.btor2
wolf/2019C/dspfilters_fastfir_second-p04.btor
goel/opensource/vis_arrays_two_p1/vis_arrays_two_p1.btor2
mann/unsafe/intersymbol_analog_estimation_convergence.btor
goel/opensource/vis_arrays_buf_bug/vis_arrays_buf_bug.btor2
goel/opensource/usb_phy/usb_phy.btor2
mann/data-integrity/unsafe/shift_register_top_w8_d32_e0.btor2
mann/data-integrity/unsafe/circular_pointer_top_w16_d32_e0.btor2
mann/data-integrity/unsafe/arbitrated_top_n3_w32_d16_e0.btor2
beem/telephony.6.prop1-func-interl.btor2
beem/rether.4.prop1-back-serstep.btor2
wolf/2018D/ponylink-slaveTXlen-sat.btor
""".split()


def run(cmd, timeout):
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True,
                           timeout=timeout + 60)
        out = p.stdout
    except subprocess.TimeoutExpired:
        out = ""
    return out, time.monotonic() - start


def checker(model, engine, timeout):
    cmd = [os.path.join(BUILD, "bin", "orvane-check"), model, "--prove",
           "--timeout", str(timeout), "--json"]
    if engine != "auto":
        cmd += ["--engine", engine]
    out, seconds = run(cmd, timeout)
    try:
        problem = json.loads(out)["problems"][0]
    except (ValueError, KeyError, IndexError):
        return {"verdict": "error", "seconds": seconds}
    verdict = {"proved": "safe", "fail": "unsafe"}.get(problem["status"],
                                                       problem["status"])
    return {"verdict": verdict, "seconds": seconds,
            "engine": problem.get("engine"), "step": problem.get("step"),
            "shortest": problem.get("shortest"),
            "message": problem.get("message")}


def abc(twin, timeout):
    out, seconds = run(["berkeley-abc", "-c",
                        "read_aiger %s; logic; undc; strash; zero; fold; "
                        "pdr -T %d" % (twin, timeout)], timeout)
    verdict = ("safe" if "Property proved" in out else
               "unsafe" if "was asserted in frame" in out else "unknown")
    return {"verdict": verdict, "seconds": seconds}


def aigbmc(twin, timeout):
    out, seconds = run([os.path.join(BUILD, "bin", "orvane-aig-check"),
                        "--engine", "bmc", "--timeout", str(timeout), twin],
                       timeout)
    step = re.search(r"fails at step (\d+)", out)
    return {"verdict": out.split(" ", 1)[0] if out else "error",
            "seconds": seconds, "step": int(step.group(1)) if step else None}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--configs", default="pdr,kind,auto,abc,bmc,aigbmc")
    parser.add_argument("--answer", choices=["safe", "unsafe"],
                        help="only the models with this answer")
    parser.add_argument("--out")
    args = parser.parse_args()
    answers = json.load(open(os.path.join(SET, "answers.json")))
    configs = args.configs.split(",")
    sample = [name for name in SAMPLE
              if args.answer in (None, answers[name]["answer"])]
    jobs = []
    for name in sample:
        model = os.path.join(SET, "btor2", name)
        twin = os.path.join(SET, "aig", os.path.splitext(name)[0] + ".aig")
        unsafe = answers[name]["answer"] == "unsafe"
        for config in configs:
            if config in ("bmc", "aigbmc") and not unsafe:
                continue
            jobs.append((name, config, model, twin))

    def one(job):
        name, config, model, twin = job
        if config == "abc":
            record = abc(twin, args.timeout)
        elif config == "aigbmc":
            record = aigbmc(twin, args.timeout)
        else:
            record = checker(model, config, args.timeout)
        record.update(model=name, config=config)
        return record

    with ThreadPoolExecutor(args.jobs) as pool:
        records = list(pool.map(one, jobs))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(records, f, indent=1)

    table = {(r["model"], r["config"]): r for r in records}
    print("| model | answer | " + " | ".join(configs) + " |")
    print("|---|---|" + "---:|" * len(configs))
    solved = {c: 0 for c in configs}
    wrong = {c: 0 for c in configs}
    for name in sample:
        entry = answers[name]
        cells = []
        for config in configs:
            r = table.get((name, config))
            if not r:
                cells.append("")
                continue
            v = r["verdict"]
            bad = (v in ("safe", "unsafe") and v != entry["answer"]) or (
                v == "unsafe" and r.get("step") is not None and
                r["step"] < entry.get("shortest_cex_step", 0))
            if v in ("safe", "unsafe"):
                solved[config] += 1
                wrong[config] += bad
                mark = "proved" if v == "safe" else "cex %s" % r.get("step")
                if r.get("engine"):
                    mark += " (%s)" % r["engine"]
                cells.append("%s %.1f s%s" % (mark, r["seconds"],
                                              " WRONG" if bad else ""))
            else:
                cells.append("- %.1f s" % r["seconds"])
        short = re.sub(r"\.btor2?$", "", name)
        print("| %s | %s | %s |" % (short, entry["answer"], " | ".join(cells)))
    print("| **solved (wrong)** | | " + " | ".join(
        "**%d (%d)**" % (solved[c], wrong[c]) for c in configs) + " |")


if __name__ == "__main__":
    main()
