#!/usr/bin/env bash
# The README's promise on a fresh machine: a Debian 12 minbase chroot
# (debootstrap, its own apt sources), git installed and nothing else, this
# checkout cloned into it, and there `scripts/run.sh --headless --keys x`,
# which must install what it needs, build and run park_screen. Fails when
# that fails. Needs root, network access to the Debian mirror and about
# 1 GB in TMPDIR (default /var/tmp); nothing is kept. The chroot gets a /dev
# of its own (a tmpfs with the usual nodes and a private devpts).
# Usage: .ci/fresh-machine.sh   (MIRROR=URL for another Debian mirror)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine: needs root (debootstrap, chroot)" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

root=$(mktemp -d "${TMPDIR:-/var/tmp}/parkdisk-fresh.XXXXXX")
chmod 755 "$root"  # apt's download user reads below it
cleanup() {
  local m ok=1
  for m in "$root/dev/pts" "$root/dev" "$root/proc"; do
    if mountpoint -q "$m"; then
      umount "$m" 2>/dev/null || umount -l "$m" || ok=0
    fi
  done
  # Only with nothing mounted below it: never into the machine's own /dev.
  if [ "$ok" = 1 ] && ! grep -q " $root/" /proc/mounts; then
    rm -rf --one-file-system "$root"
  else
    echo "fresh-machine: $root still has mounts, left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$(date +%s)
echo "fresh-machine: debootstrap --variant=minbase bookworm ($mirror)" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 30 "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
# A /dev of the chroot's own (never a bind of the machine's, whose nodes a
# removal of the chroot could reach): the usual nodes, and a private
# instance of devpts for the terminals tmux and the tests open.
mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
make_node() { mknod -m "$1" "$root/dev/$2" c "$3" "$4"; }
make_node 666 null 1 3
make_node 666 zero 1 5
make_node 666 full 1 7
make_node 666 random 1 8
make_node 666 urandom 1 9
make_node 666 tty 5 0
mkdir -m 755 "$root/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir -m 1777 "$root/dev/shm"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get update -q &&
               DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git' \
  >"$root/git.log" 2>&1 || { tail -n 30 "$root/git.log" >&2; exit 1; }
git clone -q "$src" "$root/root/parkdisk"
echo "fresh-machine: scripts/run.sh --headless --keys x" >&2
status=0
in_root sh -c 'cd /root/parkdisk && scripts/run.sh --headless --keys x' >"$root/run.out" 2>"$root/run.err" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fresh-machine: scripts/run.sh failed with status $status on a fresh Debian 12:" >&2
  tail -n 40 "$root/run.err" >&2
  cat "$root/run.out" >&2
  exit 1
fi
grep -h '^Installing:' "$root/run.err" | sed 's/^/fresh-machine: scripts\/run.sh: /' >&2 || true
echo "fresh-machine: scripts/run.sh ran on a fresh Debian 12 (status 0); $(($(date +%s) - started)) s in all" >&2
