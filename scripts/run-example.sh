#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs orvane-opt on the bundled
# example: parse and verify, canonicalize, and a bytecode round trip; then
# orvane-check on a design that holds, on one that fails and on a project
# file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/bootstrap.sh"
opt="${ORVANE_BUILD_DIR:-$root/build}/bin/orvane-opt"
example="$root/examples/assertions.mlir"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== Parsed and verified: $example"
"$opt" "$example"
echo
echo "== Canonicalized"
"$opt" --canonicalize "$example"
echo
echo "== Bytecode round trip"
"$opt" "$example" -o "$tmp/example.mlir"
"$opt" --emit-bytecode "$example" -o "$tmp/example.mlirbc"
"$opt" "$tmp/example.mlirbc" -o "$tmp/from-bytecode.mlir"
cat "$tmp/from-bytecode.mlir"
if cmp -s "$tmp/example.mlir" "$tmp/from-bytecode.mlir"; then
  echo "($(wc -c <"$tmp/example.mlirbc") bytes of bytecode; read back, it" \
    "prints byte for byte as the parsed text)"
else
  echo "error: the bytecode reads back differently from the text:" >&2
  diff "$tmp/example.mlir" "$tmp/from-bytecode.mlir" >&2 || true
  exit 1
fi

# The checker on a design that holds and on one that fails: the second run
# prints a counterexample and exits with status 1, which is its answer here.
check="${ORVANE_BUILD_DIR:-$root/build}/bin/orvane-check"
waves="${ORVANE_BUILD_DIR:-$root/build}/example-waves"
echo
echo "== Checked: examples/counter-ok.mlir (holds)"
"$check" "$root/examples/counter-ok.mlir" --module digit --depth 24
echo
echo "== Checked: examples/counter-bug.mlir (fails)"
status=0
"$check" "$root/examples/counter-bug.mlir" --module digit --depth 24 --vcd "$waves" || status=$?
if [ "$status" -ne 1 ]; then
  echo "error: expected a failure (status 1), got status $status" >&2
  exit 1
fi
echo "(the waveform: gtkwave $waves/digit.vcd)"

# A project file whose design carries a concurrent assertion: one task
# finds the lost request, the other proves the arbiter that keeps it; each
# task's directory goes beside the copy in the temporary directory.
echo
echo "== Project: examples/arbiter.sby"
cp "$root/examples/arbiter.sby" "$root/examples/arbiter.sv" "$tmp/"
"$check" "$tmp/arbiter.sby" -j 2
