#!/usr/bin/env bash
# The portable code with a 16-bit int: every source and header that the DOS
# programs are built from (park/, toolkit/, services/, demo/, tools/,
# examples/ and the portable files of platform/) compiled for clang's MSP430
# target, whose data model is a tiny-model 8086 program's (16-bit int and
# pointers, 32-bit long), with conversion and format warnings as errors; then
# the signedness of every formatted argument checked on that target and on
# the host (format_signedness.py), and the compile-time checks of
# int16_checks.cpp on both. Nothing is linked or run.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
# clang++-19 comes with Debian's clang-19 package (scripts/install-deps.sh).
[[ -z ${CI:-} ]] || command -v clang++-19 >/dev/null || { echo "FAIL: no clang++-19 in CI" >&2; exit 1; }
need_tools clang++-19 python3
cd "$SRC" || exit 1

dos_flags=(--target=msp430 -std=c++20 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -DPC_TARGET_DOS -isystem platform/dos/include -I. -fsyntax-only)
host_flags=(-std=c++20 -I. -fsyntax-only)
warnings=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wformat -Werror)

# platform/dos (the DOS runtime), platform/emu and platform/host (the Linux
# side) are not portable code, nor is toolchain/ (the lowering, a program of
# the host).
mapfile -t sources < <({
    find park toolkit services demo tools examples -name '*.cpp'
    find platform -maxdepth 1 -name '*.cpp'
    echo tests/int16/int16_checks.cpp
} | sort)
mapfile -t headers < <({
    find park toolkit services demo tools -name '*.h'
    find platform -maxdepth 1 -name '*.h'
} | sort)
((${#sources[@]} > 10)) || fail "only ${#sources[@]} portable sources found in $SRC"

scratch_dir work int16
check() {  # check FILE: the findings for one source, on standard output
    local f=$1 out
    if ! out=$(clang++-19 "${dos_flags[@]}" "${warnings[@]}" "$f" 2>&1); then
        echo "$out"
        return
    fi
    clang++-19 "${dos_flags[@]}" -Wno-format -Xclang -ast-dump=json "$f" 2>/dev/null |
        python3 "$HERE/format_signedness.py" "16-bit int"
    clang++-19 "${host_flags[@]}" -Wno-format -Xclang -ast-dump=json "$f" 2>/dev/null |
        python3 "$HERE/format_signedness.py" "32-bit int"
}
export -f check
export HERE
export dos_flags_s="${dos_flags[*]}" host_flags_s="${host_flags[*]}" warnings_s="${warnings[*]}"
# Arrays do not cross into the xargs shells: each rebuilds them.
jobs=$(nproc 2>/dev/null || echo 2)
((jobs <= 8)) || jobs=8
printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -I{} bash -c '
    read -ra dos_flags <<<"$dos_flags_s"; read -ra host_flags <<<"$host_flags_s"; read -ra warnings <<<"$warnings_s"
    check "$1" >"$2/$(echo "$1" | tr / _).log"' _ {} "$work"
for f in "${sources[@]}"; do
    log="$work/$(echo "$f" | tr / _).log"
    if [[ -s $log ]]; then
        fail "$f:"
        cat "$log" >&2
    fi
done

# Each header on its own, as a program of the SDK includes it.
for h in "${headers[@]}"; do
    out=$(clang++-19 "${dos_flags[@]}" "${warnings[@]}" -x c++ -include "$h" /dev/null 2>&1) ||
        fail "$h on its own:"$'\n'"$out"
done

# The compile-time checks hold with a 32-bit int as well.
out=$(clang++-19 "${host_flags[@]}" "${warnings[@]}" tests/int16/int16_checks.cpp 2>&1) ||
    fail "int16_checks.cpp on the host:"$'\n'"$out"

if ((failures == 0)); then
    echo "ok: ${#sources[@]} sources and ${#headers[@]} headers clean with a 16-bit int"
fi
((failures == 0))
