#!/usr/bin/env bash
# parkdisk_add_program and find_package(parkdisk) refuse what cannot work
# with a message that names it, at configuration time: a source that does
# not exist, a DOS name that is not one, a call without sources, and a DOS
# build asked of a prefix that holds only the Linux one.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

package_install
linux_only=$BIN/package/linux-only
rm -rf "$linux_only"
cmake --install "$PACKAGE_RELEASE" --prefix "$linux_only" >/dev/null

work=$BIN/package/refusals
failures=0
# Prefix, toolchain (dos or linux), the call, a text the error must hold.
cases=(
    "$PACKAGE_PREFIX|linux|parkdisk_add_program(hello HELLO SOURCES hello.cpp missing.cpp)|source missing.cpp does not exist"
    "$PACKAGE_PREFIX|dos|parkdisk_add_program(hello HELLO SOURCES missing.cpp)|source missing.cpp does not exist"
    "$PACKAGE_PREFIX|linux|parkdisk_add_program(hello hello SOURCES hello.cpp)|DOS name 'hello' is not 1 to 8"
    "$PACKAGE_PREFIX|dos|parkdisk_add_program(hello TOOLONGNAME SOURCES hello.cpp)|DOS name 'TOOLONGNAME' is not 1 to 8"
    "$PACKAGE_PREFIX|linux|parkdisk_add_program(hello HELLO)|no SOURCES given"
    "$linux_only|dos||the dos build of parkdisk is not installed"
)
for spec in "${cases[@]}"; do
    IFS='|' read -r prefix kind call want <<<"$spec"
    rm -rf "$work"
    mkdir -p "$work/src"
    cp "$HERE/hello/hello.cpp" "$work/src/"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(hello LANGUAGES CXX)\nfind_package(parkdisk 1 REQUIRED)\n%s\n' \
        "$call" >"$work/src/CMakeLists.txt"
    options=("-DCMAKE_PREFIX_PATH=$prefix")
    [[ $kind == dos ]] && options+=("-DCMAKE_TOOLCHAIN_FILE=$PACKAGE_PREFIX/share/parkdisk/dos-toolchain.cmake")
    status=0
    cmake -S "$work/src" -B "$work/build" "${options[@]}" >"$work/log" 2>&1 || status=$?
    # CMake wraps long messages: compare with the line breaks taken out.
    message=$(tr -s ' \n' ' ' <"$work/log")
    if ((status == 0)) || [[ $message != *"$want"* ]]; then
        echo "FAIL [$kind: ${call:-find_package}]: status $status, wanted \"$want\":" >&2
        cat "$work/log" >&2
        failures=$((failures + 1))
    else
        echo "ok [$kind: ${call:-find_package}]"
    fi
done
((failures == 0))
