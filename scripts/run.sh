#!/usr/bin/env bash
# Quick start, first command: installs what is missing, builds the game and runs it: in a window
# when there is a display, otherwise the headless free-ride demo. It says which. Extra arguments go
# to `citydrive play` or `citydrive run`.
set -euo pipefail
cd "$(dirname "$0")/.."
CITYDRIVE_DEV_TOOLS=0 scripts/install-deps.sh
scripts/build.sh release
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && "${SDL_VIDEODRIVER:-}" != offscreen && "${SDL_VIDEODRIVER:-}" != dummy ]]; then
  echo "scripts/run.sh: a display is there: opening the game's window (citydrive play)"
  exec build/citydrive play "$@"
fi
echo "scripts/run.sh: no display: running the headless free-ride demo (citydrive run --age-answer yes --free-ride 0)"
if (($# == 0)); then set -- --age-answer yes --free-ride 0; fi
exec build/citydrive run "$@"
