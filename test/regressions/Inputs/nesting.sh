#!/bin/sh
# For each operation kind given after the file prefix $1, in parallel: the
# deepest text the reader accepts prints, in the custom form, the generic
# form and bytecode, as IR that reads back the same; one level deeper it is
# refused with a diagnostic.
set -u
limit=4096 prefix=$1 here=$(dirname "$0")
shift

check() {
  set -e
  t=$prefix.$1
  python3 "$here/nest.py" "$1" $limit > "$t.mlir"
  orvane-opt "$t.mlir" > "$t.custom.mlir"
  orvane-opt --mlir-print-op-generic "$t.mlir" > "$t.generic.mlir"
  orvane-opt --emit-bytecode "$t.mlir" > "$t.mlirbc"
  for form in custom.mlir generic.mlir mlirbc; do
    orvane-opt "$t.$form" | cmp - "$t.custom.mlir"
  done
  python3 "$here/nest.py" "$1" $((limit + 1)) > "$t.deep.mlir"
  not orvane-opt "$t.deep.mlir" -o /dev/null 2> "$t.err"
  grep -q "error: input nests deeper than $limit levels" "$t.err"
}

pids=
for kind in "$@"; do
  (check "$kind") || { echo "nesting check failed: $kind" >&2; exit 1; } &
  pids="$pids $!"
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done
exit $status
