#!/usr/bin/env bash
# --trace is buffered, and what it holds is written out whenever the program
# waits: looked at while park_screen waits for its key, the trace holds the
# seeks already made; at the end, every call.
set -u
source "$(dirname "$0")/../common.sh"
need_linux park_screen
scratch_dir tmp trace
# The key comes only once the trace has been looked at during the wait.
{
  deadline=$((SECONDS + 20))
  until grep -q '^INT 13 AX=0C' "$tmp/trace" 2>/dev/null || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  cp "$tmp/trace" "$tmp/during"
  printf x
} | "$BIN/park_screen" --headless --trace "$tmp/trace" >/dev/null 2>"$tmp/err"
status=$?
[ "$status" -eq 0 ] || fail "park_screen: status $status: $(cat "$tmp/err")"
seeks=$(grep -c '^INT 13 AX=0C' "$tmp/during")
[ "$seeks" -eq 2 ] || fail "during the key wait the trace shows $seeks seeks, not 2"
# The call that read the key, and what came after it, only at the end.
[ "$(wc -l <"$tmp/trace")" -gt "$(wc -l <"$tmp/during")" ] || fail "the trace has nothing after the key wait"
[ "$failures" -eq 0 ] && echo "trace: ok"
exit "$((failures > 0))"
