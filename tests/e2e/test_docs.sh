#!/usr/bin/env bash
# The documentation against the programs: the option block of docs/linux.md
# is what each Linux program's --help says from its machine options on, and
# every relative link of README.md and docs/*.md names a file of the tree.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../common.sh"
need_linux park_console park_screen toolkit_demo

for program in park_console park_screen toolkit_demo; do
    "$SRC/scripts/docs-options.sh" --check "$BIN/$program" "$SRC/docs/linux.md" ||
        fail "docs/linux.md: the option block is not $program --help"
done
for doc in "$SRC/README.md" "$SRC"/docs/*.md; do
    dir=$(dirname "$doc")
    while read -r link; do
        [[ -e $dir/${link%%#*} ]] || fail "${doc#"$SRC"/}: link to ${link} names no file"
    done < <(grep -oE '\]\([^)#:]+(#[^)]*)?\)' "$doc" | sed -E 's/^\]\(//; s/\)$//')
done
((failures == 0)) && echo "ok: the option block matches the three programs' --help; the links resolve"
((failures == 0))
