#!/usr/bin/env bash
# Regenerates the dialect reference from the ODS definitions and copies it
# into docs/ (VerifDialect.md, HWDialect.md, SeqDialect.md, LTLDialect.md).
# Commit the result. Configures build/ first if it is not there yet.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMLIR_DIR=/usr/lib/llvm-22/lib/cmake/mlir
fi
cmake --build "$build" --target update-docs
git -C "$root" status --short -- docs
