#!/usr/bin/env bash
# The documentation against the programs: the option block of docs/linux.md
# is what park_console --help says from its machine options on, and holds
# every option line of the other two programs' --help; docs/dos.md's
# apt-get line names the DOS build's packages; docs/toolkit.md's example is
# tests/package/hello; and every relative link of README.md and docs/*.md names a file of the tree.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
need_linux park_console park_screen toolkit_demo

"$SRC/scripts/docs-options.sh" --check "$BIN/park_console" "$SRC/docs/linux.md" ||
    fail "docs/linux.md: the option block is not park_console --help"
# The other two take the same options (their screen paragraphs differ).
block=$(sed -n '/^<!-- options: begin -->$/,/^<!-- options: end -->$/p' "$SRC/docs/linux.md")
for program in park_screen toolkit_demo; do
    while IFS= read -r line; do
        grep -qxF -- "$line" <<<"$block" || fail "docs/linux.md lacks $program's option line: $line"
    done < <("$BIN/$program" --help | sed -n '/^Machine options/,$p' | grep -E '^  --')
done
# docs/dos.md's apt-get line names every package the DOS build needs
# (scripts/install-deps.sh dos).
eval "$(grep -E '^dos_packages=' "$SRC/scripts/install-deps.sh")"
apt_words=" $(grep -E 'apt-get install' "$SRC/docs/dos.md" | tr -s ' \t' ' ') "
for package in "${dos_packages[@]}"; do
    [[ $apt_words == *" $package "* ]] || fail "docs/dos.md's apt-get line lacks $package"
done
# docs/toolkit.md shows the project tests/package/hello as it is (the
# package tests build and run it).
for shown in "cmake|CMakeLists.txt" "cpp|hello.cpp"; do
    diff <(doc_block "$SRC/docs/toolkit.md" 'A project of its own' "${shown%%|*}") "$SRC/tests/package/hello/${shown#*|}" >/dev/null ||
        fail "docs/toolkit.md does not show tests/package/hello/${shown#*|} as it is"
done
for doc in "$SRC/README.md" "$SRC"/docs/*.md; do
    dir=$(dirname "$doc")
    while read -r link; do
        [[ -e $dir/${link%%#*} ]] || fail "${doc#"$SRC"/}: link to ${link} names no file"
    done < <(grep -oE '\]\([^)#:]+(#[^)]*)?\)' "$doc" | sed -E 's/^\]\(//; s/\)$//')
done
((failures == 0)) && echo "ok: the option block matches the three programs' --help; the links resolve"
((failures == 0))
