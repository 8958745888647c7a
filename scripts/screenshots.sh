#!/usr/bin/env bash
# Makes the documentation's pictures with --screenshot, so that they show
# what the programs draw now: park_screen on a VGA and on a Hercules card, and
# with drives that were not parked, a message box and the demo's menu.
# Usage: scripts/screenshots.sh [--bin DIR] [OUTDIR]   (default docs/images;
# with --bin, the programs built in DIR are used as they are)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=
if [ "${1:-}" = --bin ]; then
  bin=$2
  shift 2
fi
out=${1:-docs/images}
if [ -z "$bin" ]; then
  scripts/install-deps.sh screenshots
  cmake --preset linux-release >/dev/null
  cmake --build --preset linux-release -j "$(nproc 2>/dev/null || echo 2)" --target park_screen toolkit_demo >&2
  bin=build/linux-release
fi
mkdir -p "$out"

shot() {  # file program option...
  local file=$out/$1 program=$bin/$2
  shift 2
  rm -f "$file"
  # The menu and the message box are taken while they wait for a key, when
  # the keys given have run out: that run ends with the tool's own status.
  "$program" --headless --screenshot "$file" "$@" </dev/null >/dev/null 2>&1 || true
  [ -s "$file" ] || { echo "screenshots.sh: no picture made: $file" >&2; exit 1; }
  echo "$file"
}

shot park_screen_vga.png park_screen --keys x
shot park_screen_hercules.png park_screen --keys x --display hercules
# Seeks refused (as DOSBox's firmware refuses them): the lines that say so
# stand out, with the prompt still waiting for its key.
shot park_screen_not_parked.png park_screen --keys '' --firmware dosbox
shot message_box.png toolkit_demo --keys '{Down}{Down}{Down}{Enter}'
shot menu.png toolkit_demo --keys '{Down}{Down}{Down}{Down}{Down}{Down}'
# docs/toolkit.md: a notice that stays, a yes/no question and a prompt
# waiting for their keys.
shot notice.png toolkit_demo NOTICE "Backup finished"
shot yes_no.png toolkit_demo YESNO "Park the heads"
shot prompt.png toolkit_demo --keys 'REPORT.TXT' PROMPT "File name" 20
