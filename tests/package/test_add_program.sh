#!/usr/bin/env bash
# parkdisk_add_program and find_package(parkdisk) refuse what cannot work
# with a message that names it, at configuration time: a source that does
# not exist, a DOS name that is not one, a call without sources, and a DOS
# build asked of a prefix that holds only the Linux one. A DOS program too
# large for its 64 KiB segment stops its build with the linker script's
# message, whatever part is too large.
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
# Over 64 KiB: text literals in one section (as sees the offsets first),
# then arrays in sections of their own (the linker does).
big_program() {
    local kind=$1 k
    echo '#include "platform/helpers.h"'
    echo '#include "platform/pc.h"'
    echo '#include <cstdint>'
    if [[ $kind == strings ]]; then
        echo 'volatile int which = 0;'
        echo 'static int big() { switch (which) {'
        for ((k = 0; k < 2400; ++k)); do
            printf '    case %d: print_text("text literal %05d of a table too large for the segment\\n"); break;\n' "$k" "$k"
        done
        echo '    } return 0; }'
    else
        for k in 0 1; do echo "uint8_t table$k[36000];"; done
        echo 'volatile uint16_t at = 0;'
        echo 'static int big() { table0[at] = 1; table1[at] = 2; return table0[at + 1] + table1[at + 1]; }'
    fi
    echo 'PC_PROGRAM(big, "big")'
}
for kind in strings arrays; do
    rm -rf "$work"
    mkdir -p "$work/src"
    big_program "$kind" >"$work/src/big.cpp"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(big LANGUAGES CXX)\nfind_package(parkdisk 1 REQUIRED)\n%s\n' \
        'parkdisk_add_program(big BIG SOURCES big.cpp)' >"$work/src/CMakeLists.txt"
    status=0
    cmake -S "$work/src" -B "$work/build" "-DCMAKE_PREFIX_PATH=$PACKAGE_PREFIX" \
        "-DCMAKE_TOOLCHAIN_FILE=$PACKAGE_PREFIX/share/parkdisk/dos-toolchain.cmake" >"$work/log" 2>&1 &&
        cmake --build "$work/build" >>"$work/log" 2>&1 || status=$?
    want="code + data + BSS + 2 KiB stack exceed the 64 KiB segment"
    if ((status == 0)) || ! grep -qF "$want" "$work/log" || grep -q 'too large for field' "$work/log"; then
        echo "FAIL [dos: $kind over 64 KiB]: status $status, wanted \"$want\" alone:" >&2
        tail -20 "$work/log" >&2
        failures=$((failures + 1))
    else
        echo "ok [dos: $kind over 64 KiB]"
    fi
done
((failures == 0))
