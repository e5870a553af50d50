#!/usr/bin/env bash
# One element of submit.sh's job array: shard SLURM_ARRAY_TASK_ID of N.
#   shard.sh CHECKER LIST RESULTS N TIMEOUT MEMORY
# At the time limit Slurm signals the checker, which records its undecided
# items as such; the merge reports what the shard did not finish.
set -euo pipefail
checker=$1 list=$2 results=$3 shards=$4 timeout=$5 memory=$6
exec "$checker" --regression "$list" --shard "${SLURM_ARRAY_TASK_ID:?}/$shards" \
  -j "${SLURM_CPUS_PER_TASK:-1}" --timeout "$timeout" --memory-limit "$memory" \
  --results "$results"
