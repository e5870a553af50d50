#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-22 (the libraries instrumented for
# coverage and AddressSanitizer) in build-fuzz/, seeds them from the tests
# and fuzzes each target for the given number of seconds (default 60),
# printing a progress line as it goes and a one-line summary at the end.
#
# A finding is ours when the target reports a round-trip difference or when
# the crash site (the first frame of the crash stack in MLIR, LLVM's data
# structures left aside, or in our code) is in our code: the script then
# fails and the input stays in build-fuzz/artifacts/. A crash inside MLIR's
# own reader is MLIR's: it is kept once per crash site under
# build-fuzz/findings/mlir/, further inputs with the same site are dropped,
# and it does not fail the run.
#   scripts/fuzz.sh [seconds] [extra libFuzzer flags...]
# ORVANE_FUZZ_BUILD_DIR moves the build; ORVANE_FUZZ_TARGETS picks targets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=${ORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${ORVANE_FUZZ_TARGETS:-text bytecode check btor2}
jobs=$(nproc)
((jobs > 4)) && jobs=4

rt=$(clang-22 -print-runtime-dir)
sanitize="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
# The libraries are shared: they take the sanitizer runtime as a shared
# library too, so that they link without undefined symbols.
link="-fsanitize=address -shared-libsan -Wl,-rpath,$rt"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMLIR_DIR=/usr/lib/llvm-22/lib/cmake/mlir \
    -DCMAKE_CXX_COMPILER=clang++-22 \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_EXE_LINKER_FLAGS="$link" \
    -DBUILD_TESTING=OFF -DORVANE_BUILD_FUZZERS=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target orvane-opt \
  $(for t in $targets; do echo "orvane-fuzz-$t"; done)

"$root/fuzz/make-corpus.sh" "$build/bin/orvane-opt" "$build/seeds"
mkdir -p "$build/artifacts" "$build/findings/mlir"
sites="$build/findings/mlir/sites.txt"
touch "$sites"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
executions=0
# Each target runs in fork mode and goes on past a finding, so that one
# fault in MLIR does not end the session; the findings are sorted below.
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  # The checker takes text, like the text target; BTOR2 has words of its own.
  seeds=$t
  [ "$t" = check ] && seeds=text
  dict=$root/fuzz/verif.dict
  [ "$t" = btor2 ] && dict=$root/fuzz/btor2.dict
  echo "== fuzzing $t for ${seconds}s"
  log="$build/fuzz-$t.log"
  "$build/bin/orvane-fuzz-$t" "$build/corpus/$t" "$build/seeds/$seeds" \
    -dict="$dict" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
    -fork="${ORVANE_FUZZ_FORKS:-1}" -ignore_crashes=1 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$@" >"$log" 2>&1 &
  pid=$!
  # One progress line, rewritten in place on a terminal.
  while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    line=$(grep -E '^#[0-9]+: ' "$log" | tail -1 || true)
    [ -n "$line" ] || continue
    runs=${line%%:*}
    crashes=$(sed -nE 's/.*oom\/timeout\/crash: ([0-9\/]+).*/\1/p' <<<"$line")
    elapsed=$(sed -nE 's/.* time: ([0-9]+s).*/\1/p' <<<"$line")
    progress="  $t: ${elapsed:-?} of ${seconds}s, ${runs#\#} runs, oom/timeout/crash ${crashes:-0/0/0}"
    if [ -t 1 ]; then printf '\r%s   ' "$progress"; else echo "$progress"; fi
  done
  wait "$pid" || true
  [ -t 1 ] && echo
  last=$(grep -E '^#[0-9]+: ' "$log" | tail -1 || true)
  last=${last%%:*}
  executions=$((executions + ${last#\#}))
done

# The crash site of a report: its first frame in MLIR or in our code, past
# the sanitizer, libFuzzer, the C library, LLVM's error handling and data
# structures.
crash_site() {
  grep -E '^ *#[0-9]+ ' | grep -vE ' in (__|fuzzer::|llvm::(report_|SmallVector|sys::|DenseMap)|abort|raise|LLVMFuzzer)' |
    grep -m1 -E ' in (mlir::|orvane::|\(anonymous namespace\)::)|libOrvane|'"$root/"'(lib|include)/|'"$build"'/include/' |
    sed -E 's/^ *#[0-9]+ 0x[0-9a-f]+ in //; s/ \(\/.*//; s/ \/.*//' || true
}

ours=0 mlir=0 new_sites=0
while IFS= read -r -d '' artifact; do
  t=$(basename "$artifact"); t=${t%%-*}
  report=$("$build/bin/orvane-fuzz-$t" -timeout=20 -rss_limit_mb=4096 \
    "$artifact" 2>&1 || true)
  site=$(crash_site <<<"$report")
  what=$(grep -m1 -E 'fuzz finding:|ERROR: AddressSanitizer|LLVM ERROR|runtime error|ERROR: libFuzzer' \
    <<<"$report" || true)
  if [ -z "$what" ]; then
    # An out-of-memory or slow input of the fork-mode session that passes on
    # its own: counted by its kind, like one crash site.
    kind=$(basename "$artifact"); kind=${kind#*-}; kind=${kind%%-*}
    what="$kind that does not reproduce on its own"
  fi
  if grep -q "fuzz finding:" <<<"$report" ||
      grep -qE "^(orvane::|\(anonymous namespace\)::)" <<<"$site" ||
      { [ -z "$site" ] && grep -qE "libOrvane|$root/(lib|include)/" <<<"$report"; }; then
    echo "FINDING (ours): $artifact"
    echo "  ${what:-no report}${site:+ at $site}"
    ours=$((ours + 1))
    continue
  fi
  mlir=$((mlir + 1))
  key=$(printf '%s' "${site:-$what}" | sha1sum | cut -c1-12)
  if ! grep -q "^$key " "$sites"; then
    printf '%s %s\n' "$key" "${site:-$what}" >>"$sites"
    cp "$artifact" "$build/findings/mlir/$key-$t"
    new_sites=$((new_sites + 1))
    echo "new crash site in MLIR: ${site:-$what} (kept as findings/mlir/$key-$t)"
  fi
  rm -f "$artifact"
done < <(find "$build/artifacts" -type f -newer "$marker" -print0)

echo "fuzz summary: $executions executions, $ours findings in our code," \
  "$mlir findings in MLIR ($new_sites new crash sites," \
  "$(wc -l <"$sites") known in $build/findings/mlir/)"
((ours == 0))
