#!/usr/bin/env bash
# Runs the README's two commands as a newcomer types them, in a fresh
# minimal Debian 12 root: debootstrap --variant=minbase into a temporary
# directory, this machine's apt sources copied in (the MLIR 22 packages come
# from a suite that a default root does not list), a clone of the commit
# under test, then `./scripts/run-example.sh` and `./scripts/run-tests.sh`
# in a chroot. Fails when either fails. Needs root and debootstrap, which
# `scripts/bootstrap.sh --packages` installs. Whatever happens, even on Ctrl-C, the mounts are
# undone and the root is removed.
#   scripts/fresh-root.sh [COMMIT]          (default: HEAD of this clone)
# ORVANE_FRESH_ROOT_PARENT picks where the root goes (default /var/tmp).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")

if [ "$(id -u)" -ne 0 ]; then
  echo "error: a chroot needs root" >&2
  exit 1
fi
"$repo/scripts/bootstrap.sh" --packages

# The mirror of the main suite, from this machine's sources (deb822 or the
# one-line form).
mirror=$(
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # One stanza a paragraph: its URIs when its Suites has bookworm.
      awk 'BEGIN { RS = ""; FS = "\n" }
           { uris = ""; main = 0
             for (i = 1; i <= NF; i++) {
               if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
               if ($i ~ /^Suites:/ && $i ~ /[ \t]bookworm([ \t]|$)/) main = 1
             }
             if (main && uris != "") { split(uris, u, /[ \t]+/); print u[1] } }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" && $0 ~ /[ \t]bookworm[ \t]/ {
             for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$f"
    done
  } | head -n 1
)
mirror=${mirror:-http://deb.debian.org/debian}

parent=${ORVANE_FRESH_ROOT_PARENT:-/var/tmp}
root=$(mktemp -d "$parent/fresh-root.XXXXXX")
# It is the chroot's /: mktemp makes it 0700, and then no user but root
# could run anything in it (munge's set-up runs a shell as its own user).
chmod 755 "$root"
mounts=()
child=

# Mount points under the root, deepest first.
mounted_under_root() {
  awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  set +e
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
  # Processes still running inside the root keep its mounts busy: they are
  # this run's own, found by their root directory.
  local pid tries
  for tries in 1 2 3 4 5; do
    local left=0
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] || continue
      kill -KILL "${pid#/proc/}" 2>/dev/null && left=1
    done
    ((left)) || break
    sleep 1
  done
  local m
  for m in $(mounted_under_root); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if [ -n "$(mounted_under_root)" ]; then
    # Never remove a tree that still reaches the machine's /dev or /proc.
    echo "error: $root still has mounts; left in place" >&2
    status=1
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step() {
  local name=$1 start=$SECONDS
  shift
  echo "== fresh root: $name"
  "$@"
  echo "== fresh root: $name took $((SECONDS - start)) s"
}

bootstrap_root() {
  local log=$root.debootstrap.log
  if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  # The machine's sources replace the root's default one, with the keyrings
  # they name.
  rm -f "$root/etc/apt/sources.list"
  local f key
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
           /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    cp "$f" "$root$f"
    for key in $(sed -nE 's/.*[Ss]igned-[Bb]y[:=][ \t]*([^] \t]+).*/\1/p' "$f"); do
      if [ -f "$key" ] && [ ! -e "$root$key" ]; then
        mkdir -p "$(dirname "$root$key")"
        cp "$key" "$root$key"
      fi
    done
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # No package starts its daemon in the root (munge's and Slurm's would try):
  # invoke-rc.d asks this script first.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
}

mount_root() {
  mount -t proc proc "$root/proc"
  local d
  for d in /sys /dev /dev/pts; do
    mount --bind "$d" "$root$d"
    mount --make-private "$root$d"
  done
  # lit's worker pool needs POSIX semaphores; the root gets a /dev/shm of
  # its own rather than the machine's.
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
}

clone() {
  git clone -q --no-hardlinks "$repo" "$root/root/orvane"
  git -C "$root/root/orvane" checkout -q --detach "$commit"
}

# A newcomer's shell: a login as root with a plain environment.
newcomer() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/orvane && $1" &
  child=$!
  # wait, unlike a foreground child, lets INT and TERM through at once.
  wait "$child"
  local status=$?
  child=
  return "$status"
}

echo "fresh root: $root, mirror $mirror, commit ${commit:0:12}"
step debootstrap bootstrap_root
step clone clone
mount_root
step ./scripts/run-example.sh newcomer ./scripts/run-example.sh
step ./scripts/run-tests.sh newcomer ./scripts/run-tests.sh
