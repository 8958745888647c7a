#!/usr/bin/env bash
# The DOS programs' command line in DOSBox: /? prints the usage and ends with
# errorlevel 0; the park programs refuse any other word with one line and
# errorlevel 1. Each output equals the Linux twin's byte for byte, and the
# twin's trace shows no fixed-disk call (DOSBox has no trace of its own).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_dos PARKCON.COM PARKSCR.COM TKDEMO.COM
need_linux park_console park_screen toolkit_demo

# DOS program | Linux program | words | errorlevel
cases=(
    "PARKCON|park_console|/?|0"
    "PARKSCR|park_screen|/?|0"
    "TKDEMO|toolkit_demo|/?|0"
    "PARKCON|park_console|/X|1"
    "PARKSCR|park_screen|/x|1"
    "PARKCON|park_console|NOW|1"
)

failures=0
dosbox_init
dosbox_copy "$DOS_BIN/PARKCON.COM" "$DOS_BIN/PARKSCR.COM" "$DOS_BIN/TKDEMO.COM"
options=()
dosbox_disks "615:4:17 820:6:26" options
for i in "${!cases[@]}"; do
    IFS='|' read -r dos linux words level <<<"${cases[$i]}"
    # The exact errorlevel: at least it, and not more.
    dosbox_cmd "A:\\$dos.COM $words > OUT$i.TXT" \
        "if errorlevel $level if not errorlevel $((level + 1)) echo exact> EL$i.TXT"
done
# The programs are run from drive A: as a user would, from the folder mounted there.
DOSBOX_CMDS=("mount a $DOSBOX_C" "${DOSBOX_CMDS[@]}")
dosbox_run
for i in "${!cases[@]}"; do
    IFS='|' read -r dos linux words level <<<"${cases[$i]}"
    status=0
    # shellcheck disable=SC2086
    "$BIN/$linux" "${options[@]}" --headless --crlf --keys "" --trace "$DOSBOX_DIR/trace$i" $words \
        >"$DOSBOX_DIR/linux$i.txt" </dev/null || status=$?
    if ! grep -q exact "$(dosbox_file "EL$i.TXT")" 2>/dev/null; then
        echo "FAIL [$dos $words]: errorlevel is not $level" >&2
        failures=$((failures + 1))
    elif ((status != level)); then
        echo "FAIL [$dos $words]: $linux ended with $status, want $level" >&2
        failures=$((failures + 1))
    elif [[ ! -s $(dosbox_file "OUT$i.TXT") ]] || ! cmp -s "$(dosbox_file "OUT$i.TXT")" "$DOSBOX_DIR/linux$i.txt"; then
        echo "FAIL [$dos $words]: DOSBox and the emulated PC differ (DOSBox first):" >&2
        diff <(od -An -c "$(dosbox_file "OUT$i.TXT")") <(od -An -c "$DOSBOX_DIR/linux$i.txt") >&2 || true
        failures=$((failures + 1))
    elif grep -q '^INT 13' "$DOSBOX_DIR/trace$i"; then
        echo "FAIL [$dos $words]: the Linux twin called INT 13h" >&2
        failures=$((failures + 1))
    else
        echo "ok [$dos $words]: errorlevel $level, $(tr -d '\r' <"$DOSBOX_DIR/linux$i.txt" | head -n 1)"
    fi
done
((failures == 0))
