#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs every test through ctest:
# lit, the unit tests, the consumer and downstream projects and the docs
# checks. Fuzzing is apart: scripts/fuzz.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/bootstrap.sh"
ctest --test-dir "${ORVANE_BUILD_DIR:-$root/build}" --output-on-failure \
  -j "$(nproc)"
