#!/usr/bin/env python3
"""same-report.py A.json B.json: succeeds when two regression reports agree.

Reports of the same list agree on the order of the items, their statuses,
the totals and the exit status, and per problem on its status and failing
step; times and which engine won (and the proof it found, the trace of a
failure, the step of one that is not known to be a shortest one, and how far
a problem that ran out of time got) may differ. Prints each difference.
"""
import json
import sys

# What the engine that won a race decides, besides the verdict.
ENGINE_FIELDS = {"seconds", "engine", "k", "frame", "invariant_clauses",
                 "simple_path", "counterexample"}


def normal(value):
    if isinstance(value, list):
        return [normal(v) for v in value]
    if not isinstance(value, dict):
        return value
    out = {k: normal(v) for k, v in value.items() if k not in ENGINE_FIELDS}
    # A step is the same in every run only when it is a shortest one.
    if out.get("status") == "fail" and out.get("shortest") is False:
        out.pop("step", None)
    out.pop("shortest", None)
    # How far a run got before its time ran out depends on the machine.
    if out.get("status") == "unknown":
        out.pop("message", None)
        out.pop("cleared", None)
    return out


def differences(a, b, where):
    if type(a) is not type(b):
        yield f"{where}: {json.dumps(a)[:200]} vs {json.dumps(b)[:200]}"
    elif isinstance(a, dict):
        for key in sorted(set(a) | set(b)):
            if key not in a or key not in b:
                yield f"{where}.{key}: only in {'the first' if key in a else 'the second'}"
            else:
                yield from differences(a[key], b[key], f"{where}.{key}")
    elif isinstance(a, list):
        if len(a) != len(b):
            yield f"{where}: {len(a)} entries vs {len(b)}"
        for i, (x, y) in enumerate(zip(a, b)):
            yield from differences(x, y, f"{where}[{i}]")
    elif a != b:
        yield f"{where}: {json.dumps(a)[:200]} vs {json.dumps(b)[:200]}"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    reports = []
    for path in sys.argv[1:]:
        with open(path) as f:
            reports.append(normal(json.load(f)))
    found = list(differences(reports[0], reports[1], "report"))
    for line in found:
        print(line)
    if not found:
        print(f"same report: {len(reports[0].get('items', []))} items")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
