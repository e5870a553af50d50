#!/bin/bash
# The array models one at a time under one engine choice, three at a time:
#   bench/arrays/bit-level.sh MODELS_DIR ENGINE SECONDS OUT_DIR
# writes OUT_DIR/summary (model, exit status, wall seconds, verdict line)
# and each model's report and certificates beside it.
set -eu
models=$1 engine=$2 seconds=$3 out=$4
check=${ORVANE_CHECK:-$(dirname "$0")/../../build/bin/orvane-check}
mkdir -p "$out"
: > "$out/summary"
export check engine seconds out
find "$models" -name '*.btor*' | sort | xargs -P 3 -I{} bash -c '
  f={}; n=$(basename "$f")
  start=$(date +%s.%N)
  timeout $((seconds + 30)) "$check" "$f" --prove --engine "$engine" \
    --timeout "$seconds" --memory-limit 2048 --certificate "$out/$n.cert" \
    > "$out/$n.out" 2>&1 && rc=0 || rc=$?
  end=$(date +%s.%N)
  echo "$f $rc $(echo "$end - $start" | bc) $(head -1 "$out/$n.out")" >> "$out/summary"'
