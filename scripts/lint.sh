#!/usr/bin/env bash
# Checks the tree: clang-format (.clang-format) in check mode over every C++
# source and header git knows, and clang-tidy (.clang-tidy) over every
# project source of the Linux build (build/linux/compile_commands.json, made
# by `cmake --preset linux`) and, compiled as for DOS, every C++ source of the
# DOS build (build/dos/compile_commands.json, `cmake --preset dos`): the
# DOS-only files and the DOS side of the shared ones. In parallel; a warning
# of either tool fails the run. Files added later are picked up by the same
# lists.
# Usage: scripts/lint.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${1:-$(nproc 2>/dev/null || echo 2)}
db=build/linux/compile_commands.json
dos_db=build/dos/compile_commands.json

for tool in clang-format clang-tidy; do
    command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (Debian package $tool)" >&2; exit 1; }
done
[[ -f $db ]] || { echo "lint: no $db: run cmake --preset linux first" >&2; exit 1; }
[[ -f $dos_db ]] || { echo "lint: no $dos_db: run cmake --preset dos first" >&2; exit 1; }

status=0
echo "clang-format: checking the sources"
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run -Werror; then
    echo "clang-format: the files above need clang-format -i" >&2
    status=1
fi

# The translation units of a build that live in the tree (not the fetched
# test framework or generated files under build/); C++ only.
tree_units() {
    python3 - "$1" "$root" <<'PY'
import json, os, sys
db, root = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    f = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(root + "/") and not f.startswith(root + "/build/") and f.endswith(".cpp") and f not in seen:
        seen.add(f)
        print(f)
PY
}
mapfile -t units < <(tree_units "$db")
mapfile -t dos_units < <(tree_units "$dos_db")
# The DOS compiler's flags are not all clang's: the units are parsed for the
# DOS build's target with the DOS defines and headers instead (the 16-bit
# x86 target, or the MSP430 one when the DOS build uses it).
if grep -q msp430 "$dos_db"; then
    dos_target=(--target=msp430)
else
    dos_target=(--target=i386-unknown-none -m16 -march=i386)
fi
dos_flags=("${dos_target[@]}" -isystem platform/dos/include -DPC_TARGET_DOS -std=c++20 -I"$root" -ffreestanding
           -fno-exceptions -fno-rtti)

echo "clang-tidy: checking ${#units[@]} translation units of the Linux build and ${#dos_units[@]} of the DOS" \
    "build, $jobs at a time"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
tidy_status=0
printf '%s\0' "${units[@]}" |
    xargs -0 -r -P "$jobs" -n 1 clang-tidy -p build/linux --quiet --warnings-as-errors='*' >"$log" 2>/dev/null ||
    tidy_status=1
printf '%s\0' "${dos_units[@]}" |
    xargs -0 -r -P "$jobs" -I{} clang-tidy --quiet --warnings-as-errors='*' {} -- "${dos_flags[@]}" >>"$log" 2>/dev/null ||
    tidy_status=1
if [[ $tidy_status -ne 0 ]]; then
    # One header's finding shows once per unit that includes it: once here.
    grep -E '(warning|error):' "$log" | sort -u >&2 || true
    echo "clang-tidy: findings above" >&2
    status=1
fi
[[ $status -eq 0 ]] && echo "lint: clean"
exit "$status"
