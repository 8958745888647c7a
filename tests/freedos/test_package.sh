#!/usr/bin/env bash
# The FreeDOS package (dist/freedos/PARK.ZIP), unpacked onto the boot disk of
# a real DOS kernel as its package managers lay it out: APPINFO\PARK.LSM with
# the fields they read, the programs and batch files in BIN, the texts in
# DOC\PARK. Run from
# C:\BIN, PARKCON and PARKSCR print, end and leave the screen as the Linux
# programs do on the same machine.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
freedos_require
need_tools unzip
need_dos CMakeCache.txt VDUMP.COM
need_linux park_console park_screen
cmake --build "$DOS_BIN" --target dist >/dev/null || { echo "FAIL: the dist target did not build"; exit 1; }
PKG=$DOS_BIN/dist/freedos/PARK.ZIP

want='APPINFO/ APPINFO/PARK.LSM BIN/ BIN/ASK.BAT BIN/PARK.BAT BIN/PARKCON.COM BIN/PARKSCR.COM BIN/TKDEMO.COM DOC/ DOC/PARK/ DOC/PARK/LICENSE.TXT DOC/PARK/README.TXT '
got=$(unzip -Z1 "$PKG" | sort | tr '\n' ' ')
[[ $got == "$want" ]] || fail "PARK.ZIP holds '$got', want '$want'"
lsm=$(unzip -p "$PKG" APPINFO/PARK.LSM | tr -d '\r')
version=$(sed -n 's/^project(parkdisk VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[[ $(head -1 <<<"$lsm") == Begin3 && $(tail -1 <<<"$lsm") == End ]] || fail "PARK.LSM is not framed by Begin3 and End"
for field in "Title: PARK" "Version: $version" "Entered-date: " "Description: " "Summary: " "Author: " \
    "Platforms: DOS" "Copying-policy: MIT"; do
    grep -qE "^${field%%: *}: +${field#*: }" <<<"$lsm" || fail "PARK.LSM lacks '$field'"
done

freedos_init
unzip -q "$PKG" -d "$FREEDOS_C"
freedos_copy "$DOS_BIN/VDUMP.COM"
machine=(--headless --crlf --firmware seabios --disk "$FREEDOS_GEOMETRY")
# Each case: keys | Linux program | the command under DOS.
cases=('|park_console|C:\BIN\PARKCON' 'x|park_screen|C:\BIN\PARKSCR')
for i in "${!cases[@]}"; do
    IFS='|' read -r keys linux dos <<<"${cases[$i]}"
    printf -- "$keys" | "$BIN/$linux" "${machine[@]}" --screen-dump "$FREEDOS_DIR/lin$i.bin" \
        >"$FREEDOS_DIR/lin$i.txt" 2>"$FREEDOS_DIR/lin$i.err"
    status[i]=$?
    freedos_put "K$i.BIN" "$keys$keys$keys"
    freedos_cmd CLS "$dos < K$i.BIN > O$i.TXT"
    freedos_cmd_status "E$i.TXT" "${status[i]}"
    freedos_cmd "VDUMP.COM > D$i.BIN"
done
freedos_run || fail "the batch file did not run to its end: $(cat "$FREEDOS_DIR/qemu.log")"

for i in "${!cases[@]}"; do
    name="${cases[$i]##*|}"
    out=$(freedos_file "O$i.TXT") || { fail "$name: no output file"; continue; }
    cmp -s "$out" "$FREEDOS_DIR/lin$i.txt" || fail "$name: output differs from the Linux program's"
    [[ $(tr -d '\r\n' <"$(freedos_file "E$i.TXT")") == "${status[i]}" ]] ||
        fail "$name: exit status differs from the Linux program's ${status[i]}"
    cmp -s "$(freedos_file "D$i.BIN")" "$FREEDOS_DIR/lin$i.bin" || fail "$name: screen differs"
done
((failures == 0)) && echo "ok: the FreeDOS package installs and its programs run from C:\\BIN"
((failures == 0))
