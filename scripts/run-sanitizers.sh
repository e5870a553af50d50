#!/usr/bin/env bash
# Builds the libraries, the tools and the unit tests with AddressSanitizer
# and UndefinedBehaviorSanitizer in build-asan/ (GCC, -O1) and runs the lit
# and unit tests there. Any sanitizer report aborts the process that made it,
# so the test that ran it fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/bootstrap.sh" --packages >/dev/null
build=${ORVANE_ASAN_BUILD_DIR:-$root/build-asan}
jobs=$(nproc)
((jobs > 4)) && jobs=4

# The packaged LLVM is built with RTTI, so UBSan's vptr checks run too.
sanitize="-fsanitize=address,undefined"
sanitize+=" -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMLIR_DIR=/usr/lib/llvm-22/lib/cmake/mlir \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g -DNDEBUG" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target orvane-opt orvane-lsp-server orvane-translate \
  orvane-check orvane-aig-check VerifUnitTests

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" -R '^(lit|unittests)$'
