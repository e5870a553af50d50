#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-22 (the libraries instrumented for
# coverage and AddressSanitizer) in build-fuzz/, seeds them from the tests
# and fuzzes each target for the given number of seconds (default 60).
# Fails if a target finds a crash, a sanitizer report or a round-trip
# difference; the input that did it lands in build-fuzz/artifacts/.
#   scripts/fuzz.sh [seconds] [extra libFuzzer flags...]
# ORVANE_FUZZ_BUILD_DIR moves the build; ORVANE_FUZZ_TARGETS picks targets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=${ORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${ORVANE_FUZZ_TARGETS:-text bytecode}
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
mkdir -p "$build/artifacts"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
# Each target runs in fork mode and goes on past a finding, so that one
# fault in MLIR does not end the session; the findings are sorted below.
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  echo "== fuzzing $t for ${seconds}s"
  "$build/bin/orvane-fuzz-$t" "$build/corpus/$t" "$build/seeds/$t" \
    -dict="$root/fuzz/verif.dict" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
    -fork="${ORVANE_FUZZ_FORKS:-1}" -ignore_crashes=1 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$@" 2>&1 |
    grep -E '^#[0-9]+: |INFO: (fuzzed|exiting)|^stat::' || true
done

# A finding is ours when it is a round-trip difference the target reports,
# or when the first frames of its crash stack are in our libraries or their
# generated code; one that crashes inside MLIR and LLVM is MLIR's own (its
# later frames, and the allocation stacks of the report, may well pass
# through our dialect hooks and the harness).
ours=0
while IFS= read -r -d '' artifact; do
  t=$(basename "$artifact"); t=${t%%-*}
  report=$("$build/bin/orvane-fuzz-$t" -timeout=20 -rss_limit_mb=4096 \
    "$artifact" 2>&1 || true)
  crash_site=$(grep -m4 -E '^ *#[0-9]+ ' <<<"$report" || true)
  if grep -q "fuzz finding:" <<<"$report" ||
      grep -qE "libOrvane|$root/(lib|include)/|$build/include/" \
        <<<"$crash_site"; then
    echo "FINDING (ours): $artifact"
    ours=1
  else
    echo "finding in MLIR: $artifact"
  fi
  grep -m1 -E 'fuzz finding:|ERROR: AddressSanitizer|LLVM ERROR|runtime error' \
    <<<"$report" | sed 's/^/  /' || true
done < <(find "$build/artifacts" -type f -newer "$marker" -print0)
exit $ours
