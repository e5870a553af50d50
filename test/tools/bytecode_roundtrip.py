#!/usr/bin/env python3
"""Checks that every valid input of the text tests survives bytecode.

Walks all .mlir files under the given directory, splits each on `// -----`
lines and, for every chunk that parses and verifies, compares its generic
print read from text with its generic print read back from bytecode.
"""
import concurrent.futures
import os
import re
import subprocess
import sys

SPLIT = re.compile(r"^// -----\s*$", re.MULTILINE)


def run(opt, args, data):
    return subprocess.run([opt, *args], input=data, capture_output=True)


def check(opt, path, index, chunk):
    """Returns None for a skipped chunk, "" when it passes, else the error."""
    text = run(opt, ["--mlir-print-op-generic"], chunk)
    if text.returncode != 0:
        return None  # Not a valid input; nothing to carry over.
    bytecode = run(opt, ["--emit-bytecode"], chunk)
    if bytecode.returncode != 0:
        return f"{path}, chunk {index}: writing bytecode failed:\n" + (
            bytecode.stderr.decode(errors="replace"))
    back = run(opt, ["--mlir-print-op-generic"], bytecode.stdout)
    if back.returncode != 0:
        return f"{path}, chunk {index}: reading bytecode failed:\n" + (
            back.stderr.decode(errors="replace"))
    if back.stdout != text.stdout:
        return (f"{path}, chunk {index}: bytecode changes the operation\n"
                f"--- from text\n{text.stdout.decode()}"
                f"--- from bytecode\n{back.stdout.decode()}")
    return ""


def main():
    opt, root = sys.argv[1], sys.argv[2]
    jobs = []
    for directory, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(".mlir"):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as f:
                chunks = SPLIT.split(f.read())
            for index, chunk in enumerate(chunks):
                jobs.append((path, index, chunk.encode()))
    if not jobs:
        print(f"no .mlir files under {root}")
        return 1
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda job: check(opt, *job), jobs))
    errors = [r for r in results if r]
    for error in errors:
        print(error)
    valid = sum(r is not None for r in results)
    print(f"{len(jobs)} chunks, {valid} valid, {len(errors)} failed")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
