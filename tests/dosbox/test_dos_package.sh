#!/usr/bin/env bash
# The package for DOS users, built by the dist target: PARK.IMG is a clean
# 1.44 MB FAT12 floppy, made afresh by every build of the target and park.zip holds the same files; the texts are DOS
# texts (CR LF, printable ASCII, lines of at most 79 columns), and README.TXT
# gives the memory each program needs. In DOSBox, with
# the image as drive A:, PARKCON.COM runs from A: as on drive C:, and the
# batch examples take the branch that the errorlevel or the key calls for.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"

need_tools mformat mcopy mdir zip unzip fsck.fat python3
need_dos CMakeCache.txt TYPEKEYS.COM VDUMP.COM
IMG=$DOS_BIN/dist/PARK.IMG
ZIP=$DOS_BIN/dist/park.zip
names=(PARKCON.COM PARKSCR.COM TKDEMO.COM README.TXT ASK.BAT PARK.BAT LICENSE.TXT)
scratch_dir tmp dos_package
# An image that was mounted writable (PARKCON > LOG in DOSBox) and is newer
# than every input: the dist target still makes it afresh.
cmake --build "$DOS_BIN" --target dist >/dev/null
echo stray >"$tmp/LOG"
mcopy -i "$IMG" "$tmp/LOG" ::LOG
rm "$tmp/LOG"
cmake --build "$DOS_BIN" --target dist >/dev/null

# The image and the archive.
[[ $(stat -c %s "$IMG") -eq 1474560 ]] || fail "PARK.IMG is not 1,474,560 bytes"
fsck.fat -n "$IMG" >"$tmp/fsck" 2>&1 || { fail "fsck.fat -n PARK.IMG:"; cat "$tmp/fsck" >&2; }
listed=$(mdir -b -i "$IMG" :: | sed 's|^::/||' | sort | tr '\n' ' ')
want=$(printf '%s\n' "${names[@]}" | sort | tr '\n' ' ')
[[ $listed == "$want" ]] || fail "mdir lists '$listed', want '$want'"
zipped=$(unzip -Z1 "$ZIP" | sort | tr '\n' ' ')
[[ $zipped == "$want" ]] || fail "park.zip holds '$zipped', want '$want'"
for n in "${names[@]}"; do
    mcopy -n -i "$IMG" "::$n" "$tmp/$n"
    unzip -p "$ZIP" "$n" | cmp -s - "$tmp/$n" || fail "$n differs between PARK.IMG and park.zip"
    if [[ $n == *.COM ]]; then
        cmp -s "$tmp/$n" "$DOS_BIN/$n" || fail "$n on PARK.IMG is not the built one"
        continue
    fi
    # A DOS text: CR LF ends only, printable ASCII (the same in code page
    # 437), at most 79 columns, a line end at the end.
    python3 - "$tmp/$n" <<'PY' || fail "$n is not a DOS text"
import sys
data = open(sys.argv[1], "rb").read()
bad = []
if not data.endswith(b"\r\n"):
    bad.append("no CR LF at the end")
for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
    if any(b < 0x20 or b > 0x7E for b in line):
        bad.append(f"line {number}: a control byte or bare CR/LF")
    if len(line) > 79:
        bad.append(f"line {number}: {len(line)} columns")
for b in bad:
    print(sys.argv[1].rsplit("/", 1)[-1] + ": " + b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
done
grep -q '8086' "$tmp/README.TXT" && grep -q 'imgmount a TRY.IMG' "$tmp/README.TXT" && grep -q '/?' "$tmp/README.TXT" ||
    fail "README.TXT says nothing of the 8086, /? or DOSBox"
grep -q 'MIT licence' "$tmp/README.TXT" && grep -q '^MIT License' "$tmp/LICENSE.TXT" ||
    fail "README.TXT or LICENSE.TXT does not give the licence"
# The memory README.TXT says each program needs is what it takes (the PSP,
# the image, BSS and the 2 KiB stack: __stack_floor), rounded up to a KB.
for program in PARKCON PARKSCR TKDEMO; do
    stated=$(sed -n "s/^  $program  *\([0-9][0-9]*\) KB\r\?$/\1/p" "$tmp/README.TXT")
    floor=$((16#$(nm "$DOS_BIN/$program.elf" | awk '$3 == "__stack_floor" { print $1 }')))
    [[ -n $stated && $stated == $(((floor + 1023) / 1024)) ]] ||
        fail "README.TXT gives ${stated:-no figure} KB for $program, which needs $floor bytes"
done

# has SCREEN TEXT: the screen holds a row with TEXT.
has() { grep -qF -- "$2" <(dump_rows "$1"); }

ok_line='You may switch the machine off now.'
warn_line='WARNING: the heads are NOT parked. Do not move the machine.'
no_line='The heads were not parked.'
keys=(y n Z a)  # Y parks; N (78), Z (90) and A (65) do not
for disks in "615:4:17 820:6:26" "none"; do
    dosbox_init
    dosbox_copy "$DOS_BIN/TYPEKEYS.COM" "$DOS_BIN/VDUMP.COM"
    options=()
    dosbox_disks "$disks" options
    dosbox_cmd "imgmount a $IMG -t floppy" \
        'A:\PARKCON.COM > C:\OUT.TXT' \
        'if errorlevel 1 if not errorlevel 2 echo one> C:\EL.TXT' \
        'A:\PARKCON.COM /? > C:\HELP.TXT' 'if not errorlevel 1 echo zero> C:\HELPEL.TXT' \
        'A:\PARKCON.COM /X > C:\BAD.TXT' 'if errorlevel 1 if not errorlevel 2 echo one> C:\BADEL.TXT' \
        'A:' 'cls' 'CALL PARK.BAT' 'C:\VDUMP.COM > C:\PARK.BIN'
    for i in "${!keys[@]}"; do
        dosbox_cmd 'cls' "C:\\TYPEKEYS.COM ${keys[$i]}" 'CALL ASK.BAT' "C:\\VDUMP.COM > C:\\ASK$i.BIN"
    done
    dosbox_cmd 'C:'
    dosbox_run || true
    "$BIN/park_console" --crlf "${options[@]}" >"$tmp/linux.txt" || true
    "$BIN/park_console" --crlf /? >"$tmp/help.txt" || true
    cmp -s "$(dosbox_file OUT.TXT)" "$tmp/linux.txt" || fail "[$disks] A:\\PARKCON.COM prints other bytes than park_console"
    cmp -s "$(dosbox_file HELP.TXT)" "$tmp/help.txt" && grep -q zero "$(dosbox_file HELPEL.TXT)" ||
        fail "[$disks] A:\\PARKCON /? is not the usage with errorlevel 0"
    grep -q '^Invalid argument - /X' "$(dosbox_file BAD.TXT)" && grep -q one "$(dosbox_file BADEL.TXT)" ||
        fail "[$disks] A:\\PARKCON /X is not refused with errorlevel 1"
    # DOSBox refuses every seek: with disks the park fails (errorlevel 1),
    # without disks there is nothing to park (0). PARK.BAT must follow it.
    if [[ $disks == none ]]; then want_level=0; want=$ok_line; other=$warn_line; else want_level=1; want=$warn_line; other=$ok_line; fi
    level=0
    grep -q one "$(dosbox_file EL.TXT)" 2>/dev/null && level=1
    ((level == want_level)) || fail "[$disks] PARKCON ended with errorlevel $level, want $want_level"
    if has "$(dosbox_file PARK.BIN)" "$want" && ! has "$(dosbox_file PARK.BIN)" "$other"; then
        echo "ok [$disks] PARK.BAT after errorlevel $level: $want"
    else
        fail "[$disks] PARK.BAT after errorlevel $level does not say only '$want'; the screen:"
        dump_rows "$(dosbox_file PARK.BIN)" >&2
    fi
    # ASK.BAT parks on Y only: then PARKCON's report and PARK.BAT's line are
    # on the screen; on any other key only its own line.
    first_report=$(head -c 12 <(tr -d '\r\n' <"$tmp/linux.txt"))
    for i in "${!keys[@]}"; do
        key=${keys[$i]}
        screen=$(dosbox_file "ASK$i.BIN")
        if [[ $key == y ]]; then
            has "$screen" "$want" && has "$screen" "$first_report" && ! has "$screen" "$no_line" && result=ok || result=bad
        else
            has "$screen" "$no_line" && ! has "$screen" "$want" && ! has "$screen" "$first_report" && result=ok || result=bad
        fi
        if [[ $result == ok ]]; then
            echo "ok [$disks] ASK.BAT with key $key"
        else
            fail "[$disks] ASK.BAT with key $key took the wrong branch; the screen:"
            dump_rows "$screen" >&2
        fi
    done
    dosbox_done
done

# docs/dos.md's DOSBox recipe as it stands there, from the top of a tree
# whose build/dos/dist is this one: its shell lines, then its autoexec, the
# key N typed before ASK. It must not mount the image floppies are written
# from, and each CALL must come back: ASK runs after PARK, and the line after
# ASK (a screen dump) runs too.
shell_lines=$(doc_block "$SRC/docs/dos.md" 'From the top of the tree' sh)
autoexec=$(doc_block "$SRC/docs/dos.md" 'with `park.conf`' ini | sed -n '/^\[autoexec\]$/,$p' | tail -n +2)
if [[ -z $shell_lines || -z $autoexec ]]; then
    fail "docs/dos.md has no DOSBox recipe (a sh block and a park.conf)"
elif grep -q 'dist/PARK.IMG' <<<"$autoexec"; then
    fail "docs/dos.md's DOSBox recipe mounts build/dos/dist/PARK.IMG itself"
else
    dosbox_init
    dosbox_copy "$DOS_BIN/TYPEKEYS.COM" "$DOS_BIN/VDUMP.COM"
    mkdir -p "$DOSBOX_DIR/build/dos"
    ln -s "$DOS_BIN/dist" "$DOSBOX_DIR/build/dos/dist"
    (cd "$DOSBOX_DIR" && grep -v '^dosbox ' <<<"$shell_lines" | bash -e) || fail "the recipe's shell lines failed"
    while IFS= read -r line; do
        [[ $line == 'CALL ASK' ]] && dosbox_cmd 'C:\TYPEKEYS.COM n'
        dosbox_cmd "$line"
    done <<<"$autoexec"
    dosbox_cmd 'C:\VDUMP.COM > C:\RECIPE.BIN'
    (cd "$DOSBOX_DIR" && dosbox_run) || true
    screen=$(dosbox_file RECIPE.BIN)
    if [[ -f $screen ]] && has "$screen" "$no_line"; then
        echo "ok the DOSBox recipe of docs/dos.md runs PARK and ASK and comes back"
    else
        fail "the DOSBox recipe of docs/dos.md did not come back from its batch files; the screen:"
        dump_rows "$screen" >&2
    fi
    cmp -s "$IMG" "$DOSBOX_DIR/TRY.IMG" || fail "the image DOSBox mounted was written to"
    dosbox_done
fi
((failures == 0)) && echo "DOS package: ok"
((failures == 0))
