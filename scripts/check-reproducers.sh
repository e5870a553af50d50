#!/usr/bin/env bash
# Runs the inputs that once broke the tools (a directory laid out as
# shared/reproducers: checker/, export/, tools/) and checks that each ends as
# it must: the expected verdict or a diagnostic with the expected status,
# within its time limit and a margin, with no child process or temporary
# file left behind. Usage: scripts/check-reproducers.sh DIR [BUILD_DIR]
set -uo pipefail
dir=${1:?usage: check-reproducers.sh DIR [BUILD_DIR]}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${2:-$root/build}/bin
examples=$root/examples
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run NAME LIMIT EXPECTED-STATUS PATTERN -- COMMAND...: the command must end
# within LIMIT seconds with EXPECTED-STATUS and print PATTERN (grep -E).
# It runs in a session of its own with a temporary directory of its own, so
# that what it leaves behind is told apart from other work on the machine,
# and only its own leftovers are ended.
run() {
  local name=$1 limit=$2 status=$3 pattern=$4
  shift 5
  local start end code session
  rm -rf "$scratch/tmp"
  mkdir "$scratch/tmp"
  start=$(date +%s.%N)
  TMPDIR=$scratch/tmp setsid timeout -k 5 $((${limit%.*} + 10)) "$@" \
    >"$scratch/out" 2>&1 &
  session=$!
  wait "$session"
  code=$?
  end=$(date +%s.%N)
  sleep 0.3
  local seconds
  seconds=$(echo "$end - $start" | bc)
  local verdict=ok
  [ "$code" = "$status" ] || verdict="status $code, not $status"
  [ -z "$pattern" ] || grep -Eq -- "$pattern" "$scratch/out" || verdict="$verdict; no '$pattern'"
  (($(echo "$seconds > $limit + 3" | bc))) && verdict="$verdict; took ${seconds}s"
  [ -z "$(ls -A "$scratch/tmp")" ] || verdict="$verdict; left temporary files"
  if pgrep -s "$session" >/dev/null; then
    verdict="$verdict; a child outlived the tool"
    pkill -KILL -s "$session"
  fi
  if [ "$verdict" = ok ]; then
    printf 'ok    %-48s %6.2fs\n' "$name" "$seconds"
  else
    printf 'FAIL  %-48s %s\n' "$name" "$verdict"
    sed 's/^/      | /' "$scratch/out" | head -8
    failures=$((failures + 1))
  fi
}

c=$dir/checker
run const-clock 30 1 'FAIL top.*' -- \
  "$bin/orvane-check" "$c/register-on-constant-clock.mlir" --module top --depth 4
run derived-clock 30 0 '(PASS|PROVED) constclk' -- \
  "$bin/orvane-check" "$c/register-on-derived-clock.mlir" --module constclk --depth 4
run derived-clock-run 30 1 'violated: r_zero at step 1' -- \
  "$bin/orvane-check" "$c/register-on-derived-clock.mlir" --module top --depth 4
run formal-const-clock 30 0 '(PASS|PROVED) f' -- \
  "$bin/orvane-check" "$c/formal-register-on-constant-clock.mlir"
run statement-through-to-clock 30 1 'never_ok at step 0' -- \
  "$bin/orvane-check" "$c/statement-clock-through-to-clock.mlir" --module top --depth 4
run bmc-initial-width 30 2 'does not have the type of register' -- \
  "$bin/orvane-check" "$c/bmc-initial-value-width.mlir"
run timeout-solver 3 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$c/timeout-with-solver-program.mlir" --module top --depth 1 --timeout 3 --solver z3

t=$dir/tools
run solver-never 1 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit --depth 12 --solver "$t/solvers/never" --timeout 1
run solver-never-j2 1 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit --depth 12 --solver "$t/solvers/never" --timeout 1 -j 2
run solver-unsat-forever 3 0 'PASS' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit --depth 12 --solver "$t/solvers/unsatforever" --timeout 3
run solver-lies 30 2 'solver' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit --depth 12 --solver "$t/solvers/sat1000"
# The limit is the harness's; Verilator's build comes before it.
run simulation-forever 20 1 'FAIL' -- \
  "$bin/orvane-translate" --run-simulation "$t/forever.mlir" --timeout 5
run wide-multiply 120 2 '' -- \
  "$bin/orvane-check" "$t/wide_mul_65536.mlir"
run deep-smtlib 30 2 '' -- \
  "$bin/orvane-check" "$examples/counter-bug.mlir" --module digit --depth 1000000 --solver z3 --timeout 2
run dev-zero-check 10 2 '' -- "$bin/orvane-check" /dev/zero
run dev-zero-opt 10 1 '' -- "$bin/orvane-opt" /dev/zero
run dev-zero-translate 10 1 '' -- "$bin/orvane-translate" --export-verilog /dev/zero
run vcd-on-a-file 10 2 '' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit --vcd /etc/hostname

e=$dir/export
run export-shrsi-33 120 0 'PASS' -- "$bin/orvane-translate" --run-simulation "$e/simulation-shrsi-33.mlir"
run export-after-done 120 0 'PASS' -- "$bin/orvane-translate" --run-simulation "$e/simulation-after-done.mlir"
run export-long-name 120 0 'PASS' -- "$bin/orvane-translate" --run-simulation "$e/simulation-long-name.mlir"
run export-print-format 30 1 'error' -- "$bin/orvane-translate" --export-verilog "$e/print-missing-argument.mlir"

v=$dir/verilog
vrun() { # vrun NAME STATUS PATTERN [OPTIONS...]: the design of v/NAME.sv, its module NAME
  local name=$1 status=$2 pattern=$3
  shift 3
  run "verilog-$name" 60 "$status" "$pattern" -- \
    "$bin/orvane-check" "$v/$name.sv" --top "$name" --depth 10 "$@"
}
vrun rom_never_written 0 '^(PASS|PROVED) rom_never_written'
vrun clocked_assume 0 '^(PASS|PROVED) clocked_assume'
vrun cover_only 0 'cover .*:4:[0-9]+ reached at step 3'
vrun cover_dropped 0 'cover reach7 unreachable'
vrun vacuous 0 'vacuous: no run satisfies the assumptions beyond step 0'
vrun noprops 0 'nothing to check: no assertion'
vrun liveness 2 's_eventually'
vrun partial_init 1 'violated: low_ok at step 1'
vrun rom_init 1 'violated: small at step 1'
vrun zero_div 0 '^(PASS|PROVED) zero_div'
run verilog-twotops 60 2 'several modules could be the top \(alpha, beta\)' -- \
  "$bin/orvane-check" "$v/twotops.sv" --depth 10
run verilog-twotops-alpha 60 1 'violated: .* at step 3' -- \
  "$bin/orvane-check" "$v/twotops.sv" --top alpha --depth 10
run verilog-tristate 60 2 'tristate_z.v:[0-9]+:[0-9]+: error: .*high-impedance' -- \
  "$bin/orvane-check" "$v/tristate_z.v" --top tristate_z --depth 10

b=$dir/btor2
for name in empty only_comment no_bad; do
  run "btor2-$name" 30 0 'nothing to check: no assertion' -- "$bin/orvane-check" "$b/$name.btor2"
done
run btor2-define-id-max 30 2 'beyond the largest id' -- "$bin/orvane-check" "$b/define_id_max.btor2"
run btor2-undefined-id-max 30 2 'beyond the largest id' -- "$bin/orvane-check" "$b/undefined_id_max.btor2"
run btor2-mul512 30 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$b/mul512.btor2" --depth 3 --timeout 30 --memory-limit 200
run btor2-mul65536 60 2 'UNKNOWN' -- "$bin/orvane-check" "$b/mul65536.btor2" --timeout 60
python3 "$b/gen_chain.py" 40000 not >"$scratch/chain.btor2"
run btor2-chain-40000 5 1 'violated' -- \
  "$bin/orvane-check" "$scratch/chain.btor2" --timeout 5

p=$dir/proofs
run proofs-kind-memout 8 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$p/01-kind-memout-terminate/VexRiscv-regch0-20-p1.btor" \
  --prove --timeout 8 --memory-limit 370 --engine kind
run proofs-cert-k2000 1 2 'UNKNOWN' -- \
  "$bin/orvane-check" "$p/04-cert-check-unbounded/ring.mlir" --module ring \
  --check-certificate "$p/04-cert-check-unbounded/ring-k2000.cert" --timeout 1 --memory-limit 200
run proofs-cert-big-clauses 2 0 'CERTIFIED' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit \
  --check-certificate "$p/04-cert-check-unbounded/big-clauses.cert" --timeout 2 --memory-limit 300
run proofs-cert-empty 10 1 '' -- \
  "$bin/orvane-check" "$examples/counter-ok.mlir" --module digit \
  --check-certificate "$p/05-cert-empty-exit0/empty.cert"
run proofs-cert-partial 10 1 'UNCERTIFIED' -- \
  "$bin/orvane-check" "$p/05-cert-empty-exit0/names.mlir" \
  --check-certificate "$p/05-cert-empty-exit0/names1.cert"

echo "$failures failing"
exit $((failures > 0))
