#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs orvane-opt on the bundled
# example: parse and verify, canonicalize, and a bytecode round trip.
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
"$opt" --emit-bytecode "$example" -o "$tmp/example.mlirbc"
echo "($(wc -c <"$tmp/example.mlirbc") bytes of bytecode)"
"$opt" "$tmp/example.mlirbc"
