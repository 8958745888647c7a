#!/usr/bin/env bash
# The Debian packages of the release build, made by cpack: parkdisk (the
# programs) and parkdisk-dev (the SDK for both targets), which lintian
# passes. Unpacked with dpkg -x into a root of their own, they hold the three
# programs, the DOS programs (as the DOS build made them) and their
# README.TXT, what programs for DOS and for Linux are built with (a program
# of one's own builds on them for both), and a manual page per program that
# man renders without a warning; park_console runs from the unpacked
# /usr/bin.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
source "$HERE/lib.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps man lintian

package_install
rm -f "$PACKAGE_RELEASE"/parkdisk*.deb
(cd "$PACKAGE_RELEASE" && cpack -G DEB >"$BIN/package/cpack.log" 2>&1) ||
    { cat "$BIN/package/cpack.log" >&2; exit 1; }
deb=$(echo "$PACKAGE_RELEASE"/parkdisk_*.deb)
dev_deb=$(echo "$PACKAGE_RELEASE"/parkdisk-dev_*.deb)
[[ -f $deb && -f $dev_deb ]] || { echo "FAIL: cpack made $(ls "$PACKAGE_RELEASE"/*.deb), not parkdisk and parkdisk-dev"; exit 1; }
root=$BIN/package/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dev_deb" "$root"

# Debian's checks: no error or warning (the SDK's overrides say why the DOS
# objects keep their symbols).
for d in "$deb" "$dev_deb"; do
    lintian --fail-on error,warning --tag-display-limit 0 "$d" >"$BIN/package/lintian.log" 2>&1 ||
        { fail "lintian $(basename "$d"):"; grep -v 'running with root' "$BIN/package/lintian.log" >&2; }
done

expected=(usr/bin/park_screen usr/bin/park_console usr/bin/toolkit_demo
          usr/share/parkdisk/dos/PARKCON.COM usr/share/parkdisk/dos/PARKSCR.COM usr/share/parkdisk/dos/TKDEMO.COM
          usr/share/parkdisk/dos/README.TXT usr/share/parkdisk/dos/ASK.BAT usr/share/parkdisk/dos/PARK.BAT
          usr/share/parkdisk/dos/LICENSE.TXT usr/share/doc/parkdisk/copyright usr/share/doc/parkdisk/changelog.gz
          usr/share/man/man1/park_screen.1.gz usr/share/man/man1/park_console.1.gz usr/share/man/man1/toolkit_demo.1.gz)
# What programs for DOS are built with: the toolchain file and its link
# step, the CMake package, the toolkit and runtime, the linker script, the
# lowering and the compiler's C++ headers.
expected+=(usr/share/parkdisk/dos-toolchain.cmake usr/share/parkdisk/dos-link.cmake usr/share/parkdisk/dos-zext-guard.cmake
           usr/share/parkdisk/dos-float-compare.cmake
           usr/share/parkdisk/dos-llc.cmake
           usr/lib/cmake/parkdisk/parkdisk-config.cmake usr/lib/cmake/parkdisk/parkdisk-dos-targets.cmake
           usr/lib/cmake/parkdisk/dos-8086-check.cmake usr/lib/parkdisk/dos/libparkdisk_toolkit.a
           usr/lib/parkdisk/dos/com.ld usr/lib/parkdisk/lower8086 usr/include/parkdisk/dos/cstdint
           usr/include/parkdisk/platform/pc.h)
# And Linux programs: the Linux build's libraries and targets.
expected+=(usr/lib/parkdisk/linux/libparkdisk_toolkit.a usr/lib/parkdisk/linux/libparkdisk_emu.a
           usr/lib/parkdisk/linux/libparkdisk_linux_runtime.a usr/lib/cmake/parkdisk/parkdisk-linux-targets.cmake)
# The interface documentation with the pictures it shows, in the SDK's
# package with its copyright file and changelog.
expected+=(usr/share/doc/parkdisk-dev/toolkit.md usr/share/doc/parkdisk-dev/copyright
           usr/share/doc/parkdisk-dev/changelog.gz)
for image in $(grep -o 'images/[a-z_]*\.png' "$SRC/docs/toolkit.md" | sort -u); do
    expected+=("usr/share/doc/parkdisk-dev/$image")
done
for f in "${expected[@]}"; do [[ -f $root/$f ]] || fail "$f is not in the package"; done
for com in PARKCON PARKSCR TKDEMO; do
    cmp -s "$root/usr/share/parkdisk/dos/$com.COM" "$DOS_BIN/$com.COM" || fail "$com.COM differs from the DOS build's"
done
[[ $(grep -c $'\r$' "$root/usr/share/parkdisk/dos/README.TXT") == $(wc -l <"$root/usr/share/parkdisk/dos/README.TXT") ]] ||
    fail "README.TXT has lines without DOS line ends"
# The copyright file in Debian's machine-readable format, naming the licence.
copyright=$root/usr/share/doc/parkdisk/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] &&
    grep -q '^License: Expat$' "$copyright" && grep -q '^Copyright: ' "$copyright" ||
    fail "usr/share/doc/parkdisk/copyright is not a machine-readable copyright file naming the licence"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libncursesw6* ]] || fail "Depends lacks the terminal library: $depends"

# The lowering is a program of the host.
[[ -x $root/usr/lib/parkdisk/lower8086 ]] || fail "the lowering in the package is not a program"
# The changelog's version is the package's.
version=$(dpkg-deb -f "$deb" Version)
[[ $(zcat "$root/usr/share/doc/parkdisk/changelog.gz" | head -1) == "parkdisk ($version) "* ]] ||
    fail "the changelog's first entry is not version $version"

# An out-of-tree program built on the unpacked packages alone, for Linux and
# for DOS: the one-file project of docs/toolkit.md.
package_build "$BIN/package/on-deb" "$HERE/hello" linux "$root/usr" || fail "no Linux program from the packages"
package_build "$BIN/package/on-deb-dos" "$HERE/hello" dos "$root/usr" || fail "no DOS program from the packages"
[[ -x $BIN/package/on-deb/hello && -f $BIN/package/on-deb-dos/HELLO.COM ]] || fail "the programs built on the packages are missing"
status=0
"$BIN/package/on-deb/hello" --headless --keys '{Esc}' >/dev/null 2>&1 || status=$?
((status == 1)) || fail "hello built on the packages: status $status after Esc, want 1"

# The program from the package's /usr/bin, on a machine with one disk (Linux
# line ends).
want=$'\nLast track on drive No 1 is .. 305 - Parked at track 306\n\nOnly one hard drive installed .. \n'
status=0
got=$("$root/usr/bin/park_console" --disk 306:4:17; echo x) || status=$?
[[ $status == 0 && ${got%x} == "$want" ]] || fail "park_console --disk 306:4:17: status $status, printed: $(od -c <<<"${got%x}" | head -5)"

# Each manual page renders without a warning and describes its program.
for program in park_screen park_console toolkit_demo; do
    page=$root/usr/share/man/man1/$program.1.gz
    text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$BIN/package/man.err") || fail "man -l $program.1 failed"
    [[ ! -s $BIN/package/man.err ]] && [[ $text == *"NAME"*"$program - "*"--disk C:H:S"*"EXIT STATUS"* ]] ||
        fail "$program.1: $(cat "$BIN/package/man.err")"$'\n'"$text"
    # The exit status is a section of its own, its first sentence the text:
    # the DOS program's errorlevel, or toolkit_demo's answer to a script.
    opening="The program's own"
    [[ $program == toolkit_demo ]] && opening="The answer"
    grep -qx 'EXIT STATUS' <<<"$text" && grep -A1 -x 'EXIT STATUS' <<<"$text" | grep -q "$opening" ||
        fail "$program.1: no EXIT STATUS section opening with '$opening'"
    # SEE ALSO names the other two programs as manual pages are named.
    see_also=$(sed -n '/^SEE ALSO$/,$p' <<<"$text" | tr -s ' \n' '  ')
    for other in park_screen park_console toolkit_demo; do
        [[ $other == "$program" || $see_also == *"$other(1)"* ]] || fail "$program.1: SEE ALSO lacks $other(1): $see_also"
    done
done
# toolkit_demo's commands are described as a user meets them, not by the
# toolkit's routines behind them.
commands=$(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man1/toolkit_demo.1.gz" 2>/dev/null | sed -n '/^COMMANDS$/,/^ANSWERS$/p')
[[ -n $commands ]] && ! grep -E 'ask_yes_no|prompt_input|error_box|show_notice|popup_menu|edit_line' <<<"$commands" ||
    fail "toolkit_demo.1: the commands are named by C functions or missing: $commands"
# What each page says: DESCRIPTION opens with the whole first paragraph of
# --help (to its first empty line), then names the DOS program and shows
# its /? text, every line of it in order and nothing else between.
declare -A dos_names=([park_screen]=PARKSCR [park_console]=PARKCON [toolkit_demo]=TKDEMO)
for program in "${!dos_names[@]}"; do
    dos=${dos_names[$program]}
    MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null >"$BIN/package/$program.txt"
    "$root/usr/bin/$program" --help >"$BIN/package/$program.help"
    "$root/usr/bin/$program" --headless '/?' </dev/null >"$BIN/package/$program.dos"
    python3 - "$BIN/package/$program".{txt,help,dos} "$dos" <<'PY' || fail "$program.1: DESCRIPTION does not say what --help and /? say"
import sys
page, help_text, dos_text = (open(f, encoding="utf-8").read() for f in sys.argv[1:4])
dos_name = sys.argv[4]
words = lambda text: " ".join(text.split())
intro = words("\n".join(help_text.split("\n\n")[0].split("\n")[1:]))
lines = page.split("\nDESCRIPTION\n", 1)[1].split("\n")
k = next((i for i, l in enumerate(lines) if words(l).startswith("The same program for DOS")), len(lines))
blank = next((i for i in range(k, len(lines)) if not lines[i].strip()), len(lines))
problems = []
if words("\n".join(lines[:k])) != intro:
    problems.append("first paragraph:\n  page: %s\n  help: %s" % (words("\n".join(lines[:k])), intro))
lead = "The same program for DOS is %s.COM (in /usr/share/parkdisk/dos/ when installed from the package), " \
       "which takes no machine options; what it prints for /?:" % dos_name
if words("\n".join(lines[k:blank])) != lead:
    problems.append("no sentence naming %s.COM: %s" % (dos_name, words("\n".join(lines[k:blank]))))
shown = [l.strip() for l in lines[blank:] if l.strip()]
want = [l.strip() for l in dos_text.replace("\r", "").split("\n") if l.strip()]
if shown[:len(want)] != want:
    problems.append("the /? text:\n  page: %s\n  want: %s" % (shown[:len(want)], want))
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
done
# As the package installs it: man finds the page by name.
[[ $(MANPATH=$root/usr/share/man MANWIDTH=80 man park_screen 2>&1) == *"PARK_SCREEN(1)"*"PARKSCR.COM"* ]] ||
    fail "man park_screen does not find the page"

((failures == 0)) && echo "ok: $(basename "$deb") $(basename "$dev_deb"): ${#expected[@]} files checked, park_console ran, 3 manual pages render"
((failures == 0))
