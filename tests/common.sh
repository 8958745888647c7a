# shellcheck shell=bash
# What every script test and harness shares. A test sources it first:
#   source "$(dirname "$0")/../common.sh"
# then:
#   SRC, BIN, DOS_BIN        the source tree, the Linux build and the DOS build
#                            (ctest sets them; by default build/linux and
#                            build/dos of this tree)
#   skip REASON...           the test cannot run here: one line "SKIP: REASON"
#                            and status 77 (ctest counts it as skipped); in CI
#                            (CI=true) a skip is a failure: "FAIL: cannot run:
#                            REASON" and status 1, so that a missing tool or
#                            fixture never passes for a test that ran
#   need_tools TOOL...       skip unless every TOOL is installed
#   need_dos FILE...         skip unless every FILE is in the DOS build
#   need_linux PROGRAM...    fail (status 1) unless every PROGRAM is in the
#                            Linux build
#   fail TEXT...             "FAIL TEXT" on standard error, counted in
#                            $failures
#   scratch_dir VAR NAME [KEEP]
#                            a fresh folder NAME.XXXXXX under $TMPDIR, its
#                            path in VAR; removed when the script ends unless
#                            the variable named KEEP is set (then the path is
#                            told on standard error)
#   scratch_done DIR [KEEP]  remove DIR now, unless KEEP is set
#   dump_rows FILE           the 25 rows of a text page dump (4000 bytes,
#                            character and attribute: VDUMP.COM's output or
#                            --screen-dump) as UTF-8 text from code page 437,
#                            trailing blanks cut; "(no screen dump)" when
#                            FILE is not there
#   doc_block DOC MARK LANG  the first fenced block of language LANG
#                            (```LANG) after the first line of DOC holding
#                            MARK, without its fences

TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SRC=${SRC:-$(cd "$TESTS_DIR/.." && pwd)}
BIN=${BIN:-$SRC/build/linux}
DOS_BIN=${DOS_BIN:-$SRC/build/dos}
failures=0
SCRATCH_DIRS=()

skip() {
    if [[ ${CI:-} == true ]]; then
        echo "FAIL: cannot run: $* (a skip is a failure in CI)" >&2
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

need_tools() {
    local t
    for t in "$@"; do
        command -v "$t" >/dev/null || skip "$t is not installed (see scripts/install-deps.sh)"
    done
}

need_dos() {
    local f
    for f in "$@"; do
        [[ -f $DOS_BIN/$f ]] || skip "no $DOS_BIN/$f (build the dos preset)"
    done
}

need_linux() {
    local p
    for p in "$@"; do
        [[ -x $BIN/$p ]] || { echo "no $BIN/$p" >&2; exit 1; }
    done
}

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

scratch_cleanup() { ((${#SCRATCH_DIRS[@]} == 0)) || rm -rf -- "${SCRATCH_DIRS[@]}"; }
trap scratch_cleanup EXIT

scratch_dir() {
    local -n scratch_path=$1
    scratch_path=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")
    if [[ -n ${3:-} && -n ${!3:-} ]]; then
        echo "$2 run folder: $scratch_path" >&2
    else
        SCRATCH_DIRS+=("$scratch_path")
    fi
}

scratch_done() { [[ -n ${2:-} && -n ${!2:-} ]] || rm -rf -- "$1"; }

dump_rows() {
    [[ -f $1 ]] || { echo "(no screen dump)"; return 0; }
    python3 -c 'import sys
d = open(sys.argv[1], "rb").read()
for r in range(25):
    print(d[r * 160:(r + 1) * 160:2].decode("cp437").rstrip())' "$1"
}

doc_block() {
    awk -v mark="$2" -v lang="$3" 'index($0, mark) { seen = 1 }
        seen && $0 == "```" lang { inside = 1; next }
        inside && $0 == "```" { exit }
        inside { print }' "$1"
}
