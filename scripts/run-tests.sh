#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs every test (lit and unit).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/bootstrap.sh"
ctest --test-dir "${ORVANE_BUILD_DIR:-$root/build}" --output-on-failure \
  -j "$(nproc)"
