# Sourced by the benchmarks that drive a program in tmux: a private tmux
# server whose socket is named by bench_socket (a script may change it
# between runs, to start each on a new server), a scratch folder $tmp that
# goes at exit with the server, and a wait for text on the pane.
tmp=$(mktemp -d)
T() { tmux -L "$bench_socket" -f /dev/null "$@"; }
cleanup() {
    T kill-server 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

wait_for() {  # text
    local deadline=$((SECONDS + 20))
    until T capture-pane -p | grep -qF -- "$1"; do
        [[ $SECONDS -lt $deadline ]] || { echo "timed out waiting for '$1'" >&2; exit 1; }
        sleep 0.05
    done
}
