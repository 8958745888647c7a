#!/usr/bin/env bash
# The leak check is on in the sanitizer build's programs, as the tests run
# them: a block that a program leaks fails its run with the leak's stack,
# while what the terminal library keeps until exit (platform/host/lsan.supp,
# built into the programs) does not.
set -u
source "$(dirname "$0")/../common.sh"
need_linux terminal_probe
grep -q '^SANITIZE:BOOL=ON' "$BIN/CMakeCache.txt" 2>/dev/null || skip "no sanitizers in $BIN: no leak check"
scratch_dir tmp leak-check

# A program that leaks one block of 48 bytes.
"$BIN/terminal_probe" --headless leak </dev/null >/dev/null 2>"$tmp/leak.err"
status=$?
[[ $status -ne 0 ]] || fail "a leaking program exited 0"
grep -q 'LeakSanitizer: detected memory leaks' "$tmp/leak.err" || fail "no leak report: $(head -c 300 "$tmp/leak.err")"
grep -q 'Direct leak of 48 byte' "$tmp/leak.err" || fail "the leak report misses the planted block"
grep -q 'in probe_main' "$tmp/leak.err" || fail "the leak report lacks the allocating function"

# The same program without the leak ends cleanly.
"$BIN/terminal_probe" --headless --keys x frame </dev/null >/dev/null 2>"$tmp/clean.err" ||
    fail "a program without a leak failed: $(head -c 300 "$tmp/clean.err")"

# The suppressions are those of the file, built in.
while read -r rule; do
    grep -qF "$rule" "$BIN/terminal_probe" || fail "suppression '$rule' is not built into the programs"
done < <(grep -E '^[a-z_]+:' "$SRC/platform/host/lsan.supp")
exit $((failures > 0))
