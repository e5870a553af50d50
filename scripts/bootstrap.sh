#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds
# the project in build/ (Release). Safe to run again: it only does what is
# missing or out of date. With --packages it installs and stops there.
# The list is what the build, the tests and the tools' outside programs need
# on a minimal root, where --no-install-recommends leaves out what the
# packages only recommend: pkg-config finds Z3 for the build, make runs
# Verilator's harness builds, procps gives the tests pgrep, ccache lets
# the tests' harness builds share Verilator's runtime objects, and GTKWave's
# converters read the checker's waveforms back in a test that is skipped
# without them, debootstrap makes the fresh root of scripts/fresh-root.sh,
# and slurm-wlm and munge make the one-node cluster of
# scripts/slurm/ci-cluster.sh.
set -euo pipefail
packages_only=0
if [ "${1:-}" = --packages ]; then
  packages_only=1
elif [ $# -gt 0 ]; then
  echo "usage: bootstrap.sh [--packages]" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}

packages=(cmake ninja-build g++ make pkg-config python3 libgtest-dev libz3-dev
          libmlir-22-dev mlir-22-tools llvm-22-dev llvm-22-tools
          clang-22 libclang-rt-22-dev
          libcadical-dev verilator yosys z3 cvc5 berkeley-abc procps ccache gtkwave
          debootstrap slurm-wlm munge)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: installing needs root; run as root or install sudo" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  # apt's own output goes to a log, shown only when it fails.
  log=$(mktemp)
  if ! { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
         "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
           apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
         >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: installing the packages failed" >&2
    exit 1
  fi
  rm -f "$log"
  echo "Installed ${#missing[@]} packages."
fi

((packages_only)) && exit 0

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMLIR_DIR=/usr/lib/llvm-22/lib/cmake/mlir
fi
cmake --build "$build"
