#!/usr/bin/env bash
# Every portable source of the tree (park/, toolkit/, services/, demo/,
# platform/helpers.cpp, platform/screen.cpp, LOWDIFF's main_lower_diff.cpp)
# compiled for the MSP430 with the flags of the DOS route (-Os and -Oz), through
# llc as the link (cmake/dos-link.cmake) runs it: llvm-dis, our passes on
# the IR (cmake/dos-llc.cmake as a script), llc with the link's options (given
# here as arguments, from cmake/dos-llc.cmake); lowered and assembled under
# .arch i8086,jumps without an error; then each program whole (llvm-link, opt
# with internalize, llc) the same way. This finds the forms clang writes that
# the lowering does not take. The output must hold none of what no emulator
# here checks: push of SP, a shift count other than 1, a POPF without its
# PUSHF.
# With the tests' binary, it then checks that the form table runs every
# form the tree uses.
# Usage: whole_tree.sh LOWER8086 SOURCE_TREE [--tests LOWER8086_TESTS] [--keep DIR]
#                      [--cmake CMAKE] -- LLC_OPTION...
set -euo pipefail
lower=$1
src=$2
shift 2
tests=
work=
cmake=cmake
while (($#)) && [[ $1 != -- ]]; do
    case $1 in
        --tests) tests=$2 ;;
        --keep) work=$2 ;;
        --cmake) cmake=$2 ;;
        *) echo "whole_tree.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
[[ ${1:-} == -- ]] && shift
(($#)) || { echo "whole_tree.sh: no llc options (after --)" >&2; exit 2; }
llc=(llc-19 "$@")
for t in clang++-19 llc-19 llvm-link-19 llvm-dis-19 opt-19 as "$cmake"; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is not installed (see scripts/install-deps.sh)"; exit 77; }
done
if [[ -n $work ]]; then
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/whole_tree.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

flags=(--target=msp430 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -DPC_TARGET_DOS
       -isystem "$src/platform/dos/include" -I"$src" -ffunction-sections -fdata-sections -fno-jump-tables -Wno-format)
# llc as cmake/dos-link.cmake runs it: IN.bc to IN.ll (llvm-dis), through our passes, to OUT.s.
lower_ir() {
    local in=$1 out=$2
    llvm-dis-19 -o "${in%.bc}.ll" "$in" &&
        "$cmake" -DINPUT="${in%.bc}.ll" -DOUTPUT="${in%.bc}.guarded.ll" -P "$src/cmake/dos-llc.cmake" &&
        "${llc[@]}" "${in%.bc}.guarded.ll" -o "$out"
}
sources=()
for f in "$src"/park/*.cpp "$src"/toolkit/*.cpp "$src"/services/*.cpp "$src"/demo/*.cpp \
         "$src"/platform/helpers.cpp "$src"/platform/screen.cpp "$src"/toolchain/lower8086/tests/main_lower_diff.cpp; do
    [[ -f $f ]] && sources+=("$f")
done

# One source: MSP430 bitcode and assembly (OUT.bc, OUT.s); a failure leaves OUT.failed.
compile() {
    local f=$1 out=$2 opt=$3
    if ! { clang++-19 "${flags[@]}" "$opt" -emit-llvm -c -o "$out.bc" "$f" &&
           lower_ir "$out.bc" "$out.s"; } >"$out.log" 2>&1; then
        touch "$out.failed"
    fi
}

status=0
jobs_max=$(nproc)
for opt in -Os -Oz; do
    for f in "${sources[@]}"; do
        compile "$f" "$work/$(basename "$(dirname "$f")").$(basename "${f%.cpp}")$opt" "$opt" &
        while (($(jobs -rp | wc -l) >= jobs_max)); do wait -n || true; done
    done
done
wait
for failed in "$work"/*.failed; do
    [[ -e $failed ]] || continue
    echo "FAIL: ${failed%.failed} does not compile:" >&2
    cat "${failed%.failed}.log" >&2
    status=1
done
echo "${#sources[@]} sources compiled with -Os and -Oz"

# The programs whole, as the DOS route builds them.
program() {
    local name=$1 main=$2 libs=$3 opt=$4 bcs=() f
    for f in "$src/$main" $libs; do
        [[ $f == */main_* && ${#bcs[@]} -gt 0 ]] && continue
        bcs+=("$work/$(basename "$(dirname "$f")").$(basename "${f%.cpp}")$opt.bc")
    done
    llvm-link-19 -o "$work/$name$opt.bc" "${bcs[@]}"
    opt-19 -passes='internalize,globaldce,default<Os>' -internalize-public-api-list=program_main \
        -o "$work/$name$opt.opt.bc" "$work/$name$opt.bc"
    lower_ir "$work/$name$opt.opt.bc" "$work/$name$opt.s"
}
toolkit="$src/platform/helpers.cpp $src/platform/screen.cpp $(ls "$src"/toolkit/*.cpp "$src"/services/*.cpp)"
for opt in -Os -Oz; do
    program PARKCON park/main_park_console.cpp "$(ls "$src"/park/*.cpp) $toolkit" "$opt"
    program PARKSCR park/main_park_screen.cpp "$(ls "$src"/park/*.cpp) $toolkit" "$opt"
    program TKDEMO demo/main_toolkit_demo.cpp "$(ls "$src"/demo/*.cpp) $toolkit" "$opt"
    program LOWDIFF toolchain/lower8086/tests/main_lower_diff.cpp "$src/platform/helpers.cpp" "$opt"
done

modules=0
for msp in "$work"/*.s; do
    [[ $msp == *.x86.s ]] && continue
    modules=$((modules + 1))
    if ! "$lower" --forms "$msp" "${msp%.s}.x86.s" >"${msp%.s}.forms" ||
       ! as --32 -o "${msp%.s}.o" "${msp%.s}.x86.s"; then
        echo "FAIL: $msp" >&2
        status=1
    fi
done
echo "$modules modules lowered and assembled"
cat "$work"/*.forms | awk -F'\t' '{n[$2] += $1} END {for (f in n) print n[f] "\t" f}' | sort -k2 >"$work/forms.txt"
echo "$(wc -l <"$work/forms.txt") forms used"
if [[ -n $tests ]] && ! LOWER8086_TREE_FORMS=$work/forms.txt "$tests" --gtest_filter=FormTable.CoversTheTree; then
    echo "FAIL: the form table does not run every form the tree uses" >&2
    status=1
fi

# What no emulator here checks stays out of the output.
if grep -nE 'push[w]?[[:space:]]+%sp' "$work"/*.x86.s; then
    echo "FAIL: a push of SP" >&2
    status=1
fi
if grep -nE '^[[:space:]]+(sh[lr]|sa[lr]|ro[lr]|rc[lr])[bw]?[[:space:]]+(\$([02-9]|[1-9][0-9]+)|%cl)' "$work"/*.x86.s; then
    echo "FAIL: a shift by other than 1" >&2
    status=1
fi
for x in "$work"/*.x86.s; do
    pushf=$(grep -cE '^[[:space:]]+pushf' "$x" || true)
    popf=$(grep -cE '^[[:space:]]+popf' "$x" || true)
    if [[ $pushf != "$popf" ]]; then
        echo "FAIL: $x has $pushf pushf and $popf popf" >&2
        status=1
    fi
done
exit "$status"
