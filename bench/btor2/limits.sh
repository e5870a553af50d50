#!/bin/sh
# The BTOR2 models that once broke the checker's limits, at full size, with
# the time and peak memory of each run: multipliers that the bit-level
# engines must refuse or stop building, long `not`/`and` chains whose
# preparation must stay linear (and see the deadline), and a 100 MB model of
# 4.5 million inputs whose property reads one of them. The models are made
# here, in a scratch directory, and never committed.
#
#   bench/btor2/limits.sh [BUILD_DIR] [WORK_DIR]
#
# Prints one line per run: the case, exit status, seconds, peak RSS in MB,
# and the first line of the report.
set -eu
build=${1:-build}
work=${2:-$(mktemp -d)}
check="$build/bin/orvane-check"
here=$(dirname "$0")
mkdir -p "$work"

mul() { # WIDTH
  printf '1 sort bitvec %s\n2 sort bitvec 1\n3 input 1 x\n4 mul 1 3 3\n5 redor 2 4\n6 bad 5\n' "$1"
}

run() { # NAME ARGS...
  name=$1
  shift
  /usr/bin/time -f '%x %e %M' -o "$work/time" "$check" "$@" >"$work/out" 2>&1 || true
  set -- $(tail -1 "$work/time")
  printf '%-28s exit %-3s %7ss %7s MB  %s\n' "$name" "$1" "$2" $(($3 / 1024)) \
    "$(head -1 "$work/out")"
}

for w in 512 2048 65536; do
  mul $w >"$work/mul$w.btor2"
done
run mul512-200MB "$work/mul512.btor2" --depth 3 --timeout 30 --memory-limit 200
run mul2048-200MB "$work/mul2048.btor2" --depth 3 --timeout 30 --memory-limit 200
run mul65536 "$work/mul65536.btor2" --depth 3 --timeout 60

for op in not and; do
  for n in 40000 1000000; do
    python3 "$here/../../test/btor2/Inputs/gen_chain.py" $n $op >"$work/$op$n.btor2"
    run "$op-chain-$n" "$work/$op$n.btor2" --depth 3 --timeout 60
  done
  run "$op-chain-1000000-timeout-2" "$work/${op}1000000.btor2" --depth 3 --timeout 2
done

python3 - "$work/inputs.btor2" <<'PY'
import sys
n = 4500000
with open(sys.argv[1], 'w') as f:
    f.write('1 sort bitvec 1\n')
    for i in range(n):
        f.write('%d input 1 in%d\n' % (i + 2, i))
    f.write('%d bad %d\n' % (n + 2, n + 1))
PY
run inputs-100MB "$work/inputs.btor2" --depth 3 --timeout 60
