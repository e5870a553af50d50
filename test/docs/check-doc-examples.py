#!/usr/bin/env python3
"""Checks that every ```mlir block of the given Markdown files parses and
verifies on its own with orvane-opt.

Usage: check-doc-examples.py ORVANE_OPT FILE.md...
"""
import subprocess
import sys


def examples(path):
    """Yields (line, heading, text) for each ```mlir block of the file."""
    heading, block, start = None, None, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if block is None:
                if stripped.startswith("#"):
                    heading = stripped.lstrip("#").strip()
                elif stripped == "```mlir":
                    block, start = [], number
            elif stripped == "```":
                yield start, heading, "".join(block)
                block = None
            else:
                block.append(line)
    if block is not None:
        raise SystemExit(f"{path}:{start}: unterminated ```mlir block")


def main(opt, paths):
    checked, failures = 0, []
    for path in paths:
        for line, heading, text in examples(path):
            checked += 1
            run = subprocess.run([opt, "-", "-o", "/dev/null"], input=text,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append((path, line, heading, text, run.stderr))
    for path, line, heading, text, diagnostics in failures:
        print(f"{path}:{line}: example of {heading} does not verify:")
        print("  " + text.rstrip().replace("\n", "\n  "))
        print("  " + diagnostics.rstrip().replace("\n", "\n  "))
        print()
    print(f"{checked} examples checked, {len(failures)} failing")
    if checked == 0:
        print("no ```mlir examples found: wrong files?")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
