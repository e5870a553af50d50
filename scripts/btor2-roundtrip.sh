#!/bin/sh
# Imports every BTOR2 model under a directory, exports the design, imports
# that again and compares the two designs' text; prints one line per model
# that differs or fails and a summary. `-j N` runs N models at a time.
#   scripts/btor2-roundtrip.sh [-j N] DIR [BUILD]
# BUILD is the build directory (default build/). Exits 1 when any model is
# not the same.
set -eu
jobs=1
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
dir=${1:?usage: btor2-roundtrip.sh [-j N] DIR [BUILD]}
build=$(cd "${2:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build/bin:$PATH"
# One scratch directory per model: models of one name in different
# families must not share files.
find "$dir" -name '*.btor2' -o -name '*.btor' | sort | awk '{print NR " " $0}' |
  xargs -P "$jobs" -L 1 sh -c '
    mkdir -p "$1/$3"
    sh "$2/../test/btor2/Inputs/roundtrip.sh" "$1/$3" "$4" 2>&1 |
      sed "s|^same: .*|same|" > "$1/$3/out" || echo "fails: $4" >> "$1/$3/out"
  ' sh "$work" "$here"
total=0; same=0
for out in "$work"/*/out; do
  total=$((total + 1))
  if [ "$(cat "$out")" = same ]; then same=$((same + 1)); else head -3 "$out"; fi
done
echo "$same of $total models give the same design after export and import"
[ "$same" = "$total" ]
