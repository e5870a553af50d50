#!/usr/bin/env bash
# Submits a regression list to Slurm: one job array whose every element
# decides one shard of the list, then a merge job that runs once they have
# all ended, however they ended (afterany), and writes one report.
#
#   scripts/slurm/submit.sh [OPTION...] LIST RESULTS
#
# LIST and RESULTS must be on a directory every node sees. RESULTS must be
# new or empty: the merge takes every shard's results it finds there.
# The report: RESULTS/report.json, RESULTS/report.xml (JUnit) and
# RESULTS/summary.txt; the jobs' output under RESULTS/logs/.
#
#   --shards N        array elements (default: one per 8 items)
#   --cpus C          cores per element: its items run C at a time (1)
#   --timeout S       seconds per problem of an item, unless the item sets
#                     its own (600)
#   --memory MB       megabytes per item for the engines (4096)
#   --partition P, --account A, --qos Q
#   --checker PATH    orvane-check (default: the one on PATH, else this
#                     tree's build/bin/orvane-check)
#   --sbatch-arg ARG  passed to every sbatch (repeat as needed)
#   --rerun-failed REPORT
#                     submit only the items of REPORT (a merged report.json)
#                     that did not pass; LIST is then not given
#   --wait            return when the merge has ended, with its exit status
#
# Each element asks Slurm for C cores, C * (MB + 512) MB and the time its
# items need one after another C at a time, at S + 30 s each, plus 5
# minutes; the checker gets --timeout S and --memory-limit MB.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

shards= cpus=1 timeout=600 memory=4096 checker= rerun= wait=0
sbatch_args=()
while (($#)); do
  case $1 in
  --shards) shards=$2; shift 2 ;;
  --cpus) cpus=$2; shift 2 ;;
  --timeout) timeout=$2; shift 2 ;;
  --memory) memory=$2; shift 2 ;;
  --partition) sbatch_args+=("--partition=$2"); shift 2 ;;
  --account) sbatch_args+=("--account=$2"); shift 2 ;;
  --qos) sbatch_args+=("--qos=$2"); shift 2 ;;
  --checker) checker=$2; shift 2 ;;
  --sbatch-arg) sbatch_args+=("$2"); shift 2 ;;
  --rerun-failed) rerun=$2; shift 2 ;;
  --wait) wait=1; shift ;;
  -h | --help) usage ;;
  -*) echo "submit.sh: unknown option $1" >&2; usage ;;
  *) break ;;
  esac
done
if [ -n "$rerun" ]; then
  (($# == 1)) || usage
  list=
  results=$1
else
  (($# == 2)) || usage
  list=$1
  results=$2
fi
for n in "$cpus" "$timeout" "$memory" ${shards:+"$shards"}; do
  [[ $n =~ ^[0-9]+$ ]] && ((n > 0)) || {
    echo "submit.sh: --shards, --cpus, --timeout and --memory take whole numbers from 1" >&2
    exit 2
  }
done

if [ -z "$checker" ]; then
  checker=$(command -v orvane-check || echo "$here/../../build/bin/orvane-check")
fi
checker=$(realpath "$checker")
[ -x "$checker" ] || { echo "submit.sh: no orvane-check at $checker" >&2; exit 2; }

# Results of an earlier run would be merged with this one's.
if [ -e "$results" ] && [ -n "$(ls -A "$results")" ]; then
  echo "submit.sh: $results is not empty: give a new directory" >&2
  exit 2
fi
mkdir -p "$results/logs"
results=$(realpath "$results")

if [ -n "$rerun" ]; then
  list=$results/rerun.list
  "$checker" --rerun-failed "$rerun" >"$list"
fi
list=$(realpath "$list")

# One item a line; blank lines and comments are no items.
items=$(grep -cvE '^[[:space:]]*(#|$)' "$list" || true)
if ((items == 0)); then
  echo "submit.sh: $list has no items" >&2
  exit 2
fi
shards=${shards:-$(((items + 7) / 8))}
((shards > items)) && shards=$items
per_shard=$(((items + shards - 1) / shards))
rounds=$(((per_shard + cpus - 1) / cpus))
minutes=$(((rounds * (timeout + 30) + 59) / 60 + 5))

array=$(sbatch --parsable "${sbatch_args[@]}" \
  --job-name=orvane-shards --array="1-$shards" \
  --cpus-per-task="$cpus" --mem="$((cpus * (memory + 512)))M" \
  --time="$minutes" --output="$results/logs/shard-%a.out" \
  "$here/shard.sh" "$checker" "$list" "$results" "$shards" "$timeout" "$memory")
array=${array%%;*}
merge=$(sbatch --parsable "${sbatch_args[@]}" --job-name=orvane-merge \
  --dependency="afterany:$array" --cpus-per-task=1 --mem=1024M --time=30 \
  --output="$results/logs/merge.out" "$here/merge.sh" "$checker" "$results")
merge=${merge%%;*}
echo "submitted $items items as $shards shards (job $array), ${minutes} min each"
echo "merge: job $merge; report in $results/report.json"
((wait)) || exit 0

# sbatch --wait polls ever more slowly; a second is soon enough here.
while :; do
  info=$(scontrol show job -o "$merge" 2>/dev/null || true)
  job_state=$(sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' <<<"$info")
  case $job_state in
  PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | "")
    if [ -z "$info" ]; then
      echo "submit.sh: the controller no longer knows job $merge" >&2
      exit 2
    fi
    sleep 1 ;;
  *)
    code=$(sed -n 's/.*ExitCode=\([0-9]*\):.*/\1/p' <<<"$info")
    echo "merge: job $merge ended ($job_state), exit status ${code:-unknown}"
    exit "${code:-2}" ;;
  esac
done
