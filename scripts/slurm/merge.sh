#!/usr/bin/env bash
# The merge job of submit.sh: one report of all the shards' results.
#   merge.sh CHECKER RESULTS
set -uo pipefail
checker=$1 results=$2
"$checker" --merge "$results" --json-out "$results/report.json" \
  --junit "$results/report.xml" >"$results/summary.txt"
status=$?
tail -n 1 "$results/summary.txt"
exit $status
