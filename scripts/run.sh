#!/usr/bin/env bash
# Builds the three Linux programs (park_screen, park_console, toolkit_demo)
# into build/linux-release and runs park_screen on the emulated PC in this
# terminal. Machine options are passed on: scripts/run.sh --display mda
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "$(nproc 2>/dev/null || echo 2)" --target park_screen park_console toolkit_demo >&2
exec build/linux-release/park_screen "$@"
