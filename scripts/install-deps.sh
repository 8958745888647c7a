#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

run_packages=(g++ make cmake pkg-config libncurses-dev libgtest-dev ncurses-base libpng-dev zlib1g-dev console-data)
# The DOS build: clang's 16-bit back end, LLVM's linker, optimiser and code
# generator, GNU as and ld (cmake/dos-toolchain.cmake).
run_packages+=(clang llvm-14 binutils)
test_packages=("${run_packages[@]}" dosbox tmux libclang-rt-14-dev python3 procps
  qemu-system-x86 seabios bochs bochsbios vgabios bochs-term nasm mtools dosfstools syslinux syslinux-common zip unzip)

test_packages+=(mame mame-tools)  # tests/mame: the 8088 and V20 machines, chdman for their fixed disks
test_packages+=(libunicorn-dev llvm-14)  # the form table of tools/lower8086 (Unicorn runs its 8086 code)
test_packages+=(clang-tidy clang-format)  # scripts/lint.sh
test_packages+=(dpkg-dev file man-db)  # the Debian package test: cpack, dpkg-shlibdeps, man
case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
# env, not the environment: sudo resets it, and console-data asks questions
# unless debconf is told that nobody answers.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
