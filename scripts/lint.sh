#!/usr/bin/env bash
# Checks the tree: clang-format (.clang-format) in check mode over every C++
# source and header git knows, and clang-tidy (.clang-tidy) over every
# project source of the Linux build (build/linux/compile_commands.json, made
# by `cmake --preset linux`), in parallel; a warning of either fails the run.
# Files added later are picked up by the same lists.
# Usage: scripts/lint.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${1:-$(nproc 2>/dev/null || echo 2)}
db=build/linux/compile_commands.json

for tool in clang-format clang-tidy; do
    command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (Debian package $tool)" >&2; exit 1; }
done
[[ -f $db ]] || { echo "lint: no $db: run cmake --preset linux first" >&2; exit 1; }

status=0
echo "clang-format: checking the sources"
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run -Werror; then
    echo "clang-format: the files above need clang-format -i" >&2
    status=1
fi

# The translation units of the Linux build that live in the tree (not the
# fetched test framework or generated files under build/).
mapfile -t units < <(python3 - "$db" "$root" <<'PY'
import json, os, sys
db, root = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    f = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(root + "/") and not f.startswith(root + "/build/") and f not in seen:
        seen.add(f)
        print(f)
PY
)
echo "clang-tidy: checking ${#units[@]} translation units, $jobs at a time"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\0' "${units[@]}" |
    xargs -0 -r -P "$jobs" -n 1 clang-tidy -p build/linux --quiet --warnings-as-errors='*' >"$log" 2>/dev/null; then
    # One header's finding shows once per unit that includes it: once here.
    grep -E '(warning|error):' "$log" | sort -u >&2 || true
    echo "clang-tidy: findings above" >&2
    status=1
fi
[[ $status -eq 0 ]] && echo "lint: clean"
exit "$status"
