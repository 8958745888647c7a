#!/usr/bin/env bash
# Programs built only on the installed package: the project is installed
# (DOS and Linux) into a fresh prefix, then examples/diskinfo and the
# one-file project tests/package/hello are built from it for both targets,
# for DOS also as Debug and RelWithDebInfo builds (debug information through
# the link: the 8086 assembly names the source lines). Each Linux program runs
# headless on the emulated PC, each .COM file in DOSBox on the same machine;
# both leave the same text page and end with the same status.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$SRC/tests/dosbox/lib.sh"
source "$HERE/lib.sh"
need_dos VDUMP.COM

package_install
work=$BIN/package/consumers
mkdir -p "$work"
package_build "$work/diskinfo" "$SRC/examples/diskinfo"
package_build "$work/diskinfo-dos" "$SRC/examples/diskinfo" dos
package_build "$work/hello" "$HERE/hello"
package_build "$work/hello-dos" "$HERE/hello" dos
package_build "$work/hello-dos-debug" "$HERE/hello" dos "" Debug
package_build "$work/diskinfo-dos-debug" "$SRC/examples/diskinfo" dos "" Debug
package_build "$work/diskinfo-dos-relwithdebinfo" "$SRC/examples/diskinfo" dos "" RelWithDebInfo

failures=0
fail() {
    echo "FAIL [$1]: $2" >&2
    failures=$((failures + 1))
}

# Runs COM in DOSBox (machine, disks, key bytes) and the Linux program on the
# same machine (key script); sets dos_status, linux_status, dos_dump,
# linux_dump.
run_both() {
    local com=$1 program=$2 machine=$3 display=$4 disks=$5 dos_key=$6 linux_key=$7
    dosbox_init
    dosbox_machine "$machine"
    dosbox_copy "$com" "$DOS_BIN/VDUMP.COM"
    local options=(--headless --display "$display" --screen-dump "$DOSBOX_DIR/linux.bin")
    [[ -n $linux_key ]] && options+=(--keys "$linux_key")
    dosbox_disks "$disks" options
    dosbox_put KEYS.BIN "$dos_key$dos_key$dos_key"
    dosbox_cmd CLS "$(basename "$com") < KEYS.BIN"
    dosbox_cmd_status STATUS.TXT
    dosbox_cmd 'VDUMP.COM > SCREEN.BIN'
    dosbox_run || true
    dos_status=$(dosbox_status STATUS.TXT)
    dos_dump=$(dosbox_file SCREEN.BIN)
    linux_dump=$DOSBOX_DIR/linux.bin
    linux_status=0
    "$program" "${options[@]}" </dev/null >/dev/null || linux_status=$?
}

# Compares what run_both left: the same page and status, the status expected.
same_on_both() {
    local name=$1 expected=$2
    if [[ ! -s $dos_dump ]]; then
        fail "$name" "no screen dump from DOSBox"
    elif [[ $dos_status != "$linux_status" || $linux_status != "$expected" ]]; then
        fail "$name" "status $dos_status in DOSBox, $linux_status on Linux, $expected expected"
    elif ! cmp -s "$dos_dump" "$linux_dump"; then
        fail "$name" "DOSBox and the emulated PC differ:"
        diff <(dump_rows "$dos_dump") <(dump_rows "$linux_dump") >&2 || true
    else
        echo "ok [$name]"
    fi
}

# The one-file project of docs/toolkit.md, built for DOS as it is and as a
# Debug build: the menu's second entry picked by its letter, a name typed
# into the input box, the notice left on the screen; Esc at the menu ends
# with status 1. Same cells, same status on both targets.
for build in hello-dos hello-dos-debug; do
    run_both "$work/$build/HELLO.COM" "$work/hello/hello" svga_s3 vga none $'gAda\r' 'gAda{Enter}'
    same_on_both "$build" 0
    [[ $(dump_rows "$linux_dump") == *"│ Good morning, Ada"*"│"* ]] || fail "$build" "no notice with the name on the screen"
    run_both "$work/$build/HELLO.COM" "$work/hello/hello" svga_s3 vga none $'\033' '{Esc}'
    same_on_both "$build, Esc" 1
done
[[ $("$work/hello/hello" --version) == "hello 1.0" ]] || fail hello "--version is not the program's own text"
# The debug information changes no code; the debug builds' 8086 assembly
# gives each routine's source lines.
cmp -s "$work/hello-dos/HELLO.COM" "$work/hello-dos-debug/HELLO.COM" ||
    fail "hello-dos-debug" "HELLO.COM differs from the build without debug information"
for build in diskinfo-dos-debug diskinfo-dos-relwithdebinfo; do
    cmp -s "$work/diskinfo-dos/DISKINFO.COM" "$work/$build/DISKINFO.COM" ||
        fail "$build" "DISKINFO.COM differs from the build without debug information"
done
grep -q '# .*hello\.cpp:[0-9]' "$work/hello-dos-debug/HELLO.elf.8086.s" ||
    fail "hello-dos-debug" "no source line of hello.cpp in HELLO.elf.8086.s"
grep -q '# .*diskinfo\.cpp:[0-9]' "$work/diskinfo-dos-relwithdebinfo/DISKINFO.elf.8086.s" ||
    fail "diskinfo-dos-relwithdebinfo" "no source line in DISKINFO.elf.8086.s"

# diskinfo answered N: machine, display, disks, expected status.
cases=(
    "svga_s3 vga|615:4:17 820:6:26|2"
    "svga_s3 vga|1024:16:63|2"
    "svga_s3 vga|none|0"
    "hercules hercules|306:4:17|2"
)
for spec in "${cases[@]}"; do
    IFS='|' read -r kinds disks expected <<<"$spec"
    read -r machine display <<<"$kinds"
    run_both "$work/diskinfo-dos/DISKINFO.COM" "$work/diskinfo/diskinfo" "$machine" "$display" "$disks" n n
    same_on_both "diskinfo $machine, disks $disks" "$expected"
done
for build in diskinfo-dos-debug diskinfo-dos-relwithdebinfo; do
    run_both "$work/$build/DISKINFO.COM" "$work/diskinfo/diskinfo" svga_s3 vga "615:4:17 820:6:26" n n
    same_on_both "$build" 2
done

# Answered Y: the emulated PC seeks each drive one cylinder past its last
# (1023 at most) and reports the heads parked; DOSBox, whose firmware does not
# seek, fails the seek, and the program says so with status 1.
run_both "$work/diskinfo-dos/DISKINFO.COM" "$work/diskinfo/diskinfo" svga_s3 vga "615:4:17 1024:16:63" y y
text=$(dump_rows "$dos_dump")
[[ $dos_status == 1 && $(grep -c 'seek failed *│' <<<"$text") == 2 && $text == *"A seek failed: do not switch off yet"* ]] ||
    fail "diskinfo Y in DOSBox" "status $dos_status; the window:"$'\n'"$text"
"$work/diskinfo/diskinfo" --headless --keys y --disk 615:4:17 --disk 1024:16:63 --trace "$work/trace" \
    --screen-dump "$work/y.bin" >/dev/null && status=0 || status=$?
seeks=$(grep '^INT 13 AX=0C00' "$work/trace" | sed -E 's/.*CX=([0-9A-F]{4}) DX=([0-9A-F]{4}).*CF=([01])$/\1 \2 \3/' | tr '\n' ' ')
if [[ $status != 0 || $seeks != "6781 0080 0 FFC1 0081 0 " ]]; then
    fail "diskinfo Y on Linux" "status $status, seeks (CX DX CF): $seeks"
elif text=$(dump_rows "$work/y.bin") && [[ $(grep -c ' parked *│' <<<"$text") != 2 || $text != *"Heads parked"* ]]; then
    fail "diskinfo Y on Linux" "the window does not report both drives parked:"$'\n'"$text"
else
    echo "ok [diskinfo Y]"
fi

((failures == 0))
