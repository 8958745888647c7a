#!/usr/bin/env bash
# Installs the Debian packages a task needs, when missing.
# Usage: scripts/install-deps.sh run|screenshots|dos|deb|test
#   run          build and run the Linux programs (scripts/run.sh)
#   screenshots  the same, and the font of their pictures (scripts/screenshots.sh)
#   dos          build the DOS .COM programs and their packages (the dos preset, dist)
#   deb          build the Debian package (the DOS build, the Linux build, cpack)
#   test         everything scripts/test.sh builds and runs
set -euo pipefail

run_packages=(g++ make cmake pkg-config libncurses-dev ncurses-base libpng-dev zlib1g-dev)
screenshot_packages=("${run_packages[@]}" console-data)
# The DOS build: the host compiler for toolchain/lower8086, clang's 16-bit back
# end, LLVM's linker, optimiser and code generator, GNU as and ld
# (cmake/dos-toolchain.cmake); mtools and zip for the dist target.
dos_packages=(g++ make cmake clang-19 llvm-19 binutils mtools zip)
deb_packages=("${run_packages[@]}" "${dos_packages[@]}" dpkg-dev file)  # cpack, dpkg-shlibdeps
test_packages=("${run_packages[@]}" "${dos_packages[@]}" console-data libgtest-dev
  dosbox tmux python3 procps
  clang libclang-rt-14-dev  # the fuzz build: the host's clang and its libFuzzer
  qemu-system-x86 seabios bochs bochsbios vgabios bochs-term nasm dosfstools syslinux syslinux-common unzip)
test_packages+=(mame mame-tools perl)  # tests/mame: the 8088 and V20 machines, chdman for their fixed disks
test_packages+=(libunicorn-dev)  # the form table of toolchain/lower8086 (Unicorn runs its 8086 code)
test_packages+=(clang-tidy clang-format)  # scripts/lint.sh
test_packages+=(dpkg-dev file man-db lintian)  # the Debian package test: cpack, dpkg-shlibdeps, man, lintian
test_packages+=(debootstrap)  # .ci/run's fresh machine
case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  screenshots) wanted=("${screenshot_packages[@]}") ;;
  dos) wanted=("${dos_packages[@]}") ;;
  deb) wanted=("${deb_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|screenshots|dos|deb|test" >&2; exit 2 ;;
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
