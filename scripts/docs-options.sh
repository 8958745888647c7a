#!/usr/bin/env bash
# Writes the option block of docs/linux.md from a Linux program's own --help
# (its machine options to the end), so that the documentation and the help
# cannot drift apart. With --check it only compares, and fails on a
# difference. Usage:
#   scripts/docs-options.sh [--check] [PROGRAM [DOC]]
# PROGRAM defaults to build/linux-release/park_console, DOC to docs/linux.md.
set -euo pipefail
cd "$(dirname "$0")/.."
check=
if [[ ${1:-} == --check ]]; then check=1; shift; fi
program=${1:-build/linux-release/park_console}
doc=${2:-docs/linux.md}
[[ -x $program ]] || { echo "$0: no program $program (build it first)" >&2; exit 2; }

help=$("$program" --help | sed -n '/^Machine options/,$p')
[[ -n $help ]] || { echo "$0: $program --help has no machine options" >&2; exit 1; }
block=$(printf '%s\n' '<!-- options: begin -->' '```text' "$help" '```' '<!-- options: end -->')
current=$(sed -n '/^<!-- options: begin -->$/,/^<!-- options: end -->$/p' "$doc")
[[ -n $current ]] || { echo "$0: $doc has no options block" >&2; exit 1; }
if [[ -n $check ]]; then
  [[ $current == "$block" ]] && exit 0
  echo "$doc: the option block differs from $program --help (run scripts/docs-options.sh):" >&2
  diff <(printf '%s\n' "$current") <(printf '%s\n' "$block") >&2 || true
  exit 1
fi
tmp=$(mktemp)
awk -v block="$block" '
  /^<!-- options: begin -->$/ { print block; skip = 1; next }
  /^<!-- options: end -->$/ { skip = 0; next }
  !skip { print }' "$doc" >"$tmp"
mv "$tmp" "$doc"
