#!/usr/bin/env bash
# CI: a one-node Slurm cluster on this machine, a regression submitted to it
# as a job array and merged, and the merged report held against the same
# list run on this machine alone (-j). The list: a few dozen quick models of
# ../shared/hwmcc19 (BTOR2 and their AIGER twins, proved, failing and one
# that runs out of time) and the tasks of a project file.
#
#   scripts/slurm/ci-cluster.sh [BUILD_DIR]     (default: build)
#
# Needs root, Debian's slurm-wlm and munge (scripts/bootstrap.sh installs
# them) and yosys. Everything the cluster keeps is in a private directory
# under /var/tmp; its daemons listen on ports of their own, so that another
# Slurm on the machine is not disturbed; they are stopped, and the directory
# removed, however the script ends. Without ../shared/hwmcc19 it says so and
# is skipped. ORVANE_SLURM_CPUS caps the node's CPUs (default: all).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$repo/build}")
checker=$build/bin/orvane-check
models=$(realpath -m "$repo/../shared/hwmcc19")

if [ ! -d "$models" ]; then
  echo "skipped: no $models"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "error: the cluster's daemons run as root here" >&2
  exit 1
fi
for tool in munged slurmctld slurmd sbatch squeue sinfo scancel; do
  command -v "$tool" >/dev/null || {
    echo "error: no $tool: scripts/bootstrap.sh --packages installs slurm-wlm and munge" >&2
    exit 1
  }
done
[ -x "$checker" ] || { echo "error: no $checker: build first" >&2; exit 1; }

state=$(mktemp -d /var/tmp/orvane-slurm.XXXXXX)
chmod 700 "$state"
export SLURM_CONF=$state/slurm.conf
pids=()

stop() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  set +e
  # Jobs first, while the daemons can still end them.
  if [ -f "$state/slurmctld.pid" ]; then
    scancel --quiet --user=root 2>/dev/null
    sleep 1
  fi
  local pid
  for f in slurmd slurmctld munged; do
    [ -f "$state/$f.pid" ] && pid=$(cat "$state/$f.pid") && [ -n "$pid" ] && stop "$pid"
  done
  for pid in "${pids[@]}"; do stop "$pid"; done
  if ((status)); then
    for log in "$state"/*.log; do
      [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }
    done >&2
  fi
  rm -rf "$state"
  exit "$status"
}
trap cleanup EXIT INT TERM

cpus=$(nproc)
cpus=$((cpus < ${ORVANE_SLURM_CPUS:-$cpus} ? cpus : ${ORVANE_SLURM_CPUS:-$cpus}))
memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.8) }' /proc/meminfo)
# Ports no default Slurm uses, different between runs.
port=$((20000 + RANDOM % 20000))

# munge: its own key, socket and files.
mkdir -p "$state/munge"
chmod 700 "$state/munge"
dd if=/dev/urandom of="$state/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$state/munge/munge.key"
munged --force --key-file="$state/munge/munge.key" \
  --socket="$state/munge/munge.socket" --pid-file="$state/munged.pid" \
  --log-file="$state/munged.log" --seed-file="$state/munge/munge.seed"

mkdir -p "$state/ctld" "$state/spool"
cat >"$SLURM_CONF" <<CONF
ClusterName=orvaneci
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$state/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$state/ctld
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
MailProg=/bin/true
NodeName=orvaneci NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=ci Nodes=orvaneci Default=YES MaxTime=60 State=UP
CONF
slurmctld -i
slurmd -N orvaneci
for ((i = 0; ; i++)); do
  state_now=$(sinfo -h -N -o %t 2>/dev/null || true)
  [[ $state_now == idle* ]] && break
  if ((i == 120)); then
    echo "error: the node did not come up (sinfo: ${state_now:-nothing})" >&2
    exit 1
  fi
  sleep 0.5
done
echo "a one-node cluster: $cpus CPUs, $memory MB, port $port"

# The list: quick models, proved in prove mode (their AIGER twins by the
# AIGER checker), bounded runs that fail, one that runs out of its time,
# and the tasks of a project file.
work=$state/work
mkdir -p "$work"
cp "$repo/test/project/Inputs/counter.sby" "$repo/test/project/Inputs/counter.sv" "$work/"
{
  echo "# CI's regression: hwmcc19 models and a project file's tasks"
  for m in goel/opensource/vis_arrays_am2910_p1/vis_arrays_am2910_p1.btor2 \
    wolf/2018D/zipcpu-busdelay-p43.btor wolf/2019C/vgasim_imgfifo-p047.btor \
    goel/industry/gen19/gen19.btor2 wolf/2019C/vgasim_imgfifo-p066.btor \
    wolf/2018A/zipcpu-busdelay-p18.btor goel/industry/gen25/gen25.btor2 \
    wolf/2019C/qspiflash_dualflexpress_divthree-p137.btor \
    wolf/2019C/qspiflash_qflexpress_divfive-p032.btor \
    wolf/2019C/qspiflash_qflexpress_divfive-p051.btor \
    wolf/2019C/zipversa_composecrc_prf-p04.btor \
    wolf/2019C/zipversa_composecrc_prf-p11.btor \
    wolf/2019C/zipversa_composecrc_prf-p15.btor \
    wolf/2018D/picorv32-check-p09.btor \
    wolf/2019C/qspiflash_dualflexpress_divfive-p017.btor \
    goel/industry/cal32/cal32.btor2 \
    wolf/2019C/qspiflash_dualflexpress_divthree-p112.btor \
    wolf/2019C/qspiflash_qflexpress_divfive-p122.btor; do
    echo "$models/btor2/$m --prove --timeout 60"
  done
  for m in goel/opensource/vis_arrays_buf_bug/vis_arrays_buf_bug.btor2 \
    goel/opensource/vcegar_QF_BV_usb_phy_1/vcegar_QF_BV_usb_phy_1.btor2 \
    goel/opensource/usb_phy/usb_phy.btor2; do
    echo "$models/btor2/$m --depth 40 --engine bmc --timeout 60"
  done
  for m in goel/opensource/vis_arrays_am2910_p1/vis_arrays_am2910_p1 \
    goel/industry/gen19/gen19 wolf/2019C/vgasim_imgfifo-p066 \
    wolf/2018D/zipcpu-busdelay-p43 goel/opensource/usb_phy/usb_phy; do
    echo "$models/aig/$m.aig --engine pdr --timeout 60"
  done
  echo "$models/btor2/beem/cambridge.7.prop2-back-serstep.btor2 --prove --timeout 2"
  echo "counter.sby safe"
  echo "counter.sby proven"
  echo "counter.sby buggy"
  echo "counter.sby missed"
} >"$work/ci.list"

array_start=$EPOCHREALTIME
set +e
bash "$repo/scripts/slurm/submit.sh" --shards 6 --cpus 1 --timeout 60 \
  --memory 1024 --partition ci --checker "$checker" --wait \
  "$work/ci.list" "$work/results"
merged=$?
set -e
array_end=$EPOCHREALTIME
set +e
"$checker" --regression "$work/ci.list" -j "$cpus" --timeout 60 \
  --memory-limit 1024 --results "$work/one" --json-out "$work/one.json" \
  >"$work/one.txt"
one=$?
set -e
one_end=$EPOCHREALTIME
tail -n 1 "$work/results/summary.txt"
# The figures of docs/performance.md: wall time, and per item the wall
# time beyond its share of the time the items took.
python3 - "$work/results/report.json" "$work/one.json" "$array_start" \
  "$array_end" "$one_end" "$cpus" <<'FIGURES'
import json, sys
start, array_end, one_end = (float(t) for t in sys.argv[3:6])
cpus = int(sys.argv[6])
runs = (("job array", sys.argv[1], array_end - start),
        (f"one machine, -j {cpus}", sys.argv[2], one_end - array_end))
for name, path, wall in runs:
    items = json.load(open(path))["items"]
    busy = sum(item["seconds"] for item in items)
    print(f"{name}: {wall:.1f} s wall for {len(items)} items that took "
          f"{busy:.1f} s; {(wall * cpus - busy) / len(items):.2f} s of the "
          f"{cpus} CPUs' time per item beyond the item's own")
FIGURES
if grep -q 'error: shard' "$work/results/logs/merge.out"; then
  cat "$work/results/logs/merge.out" >&2
  echo "error: a shard did not finish" >&2
  exit 1
fi
if [ "$merged" != "$one" ]; then
  echo "error: the merge's exit status is $merged, the one-machine run's $one" >&2
  exit 1
fi
python3 "$repo/scripts/slurm/same-report.py" "$work/results/report.json" "$work/one.json"
