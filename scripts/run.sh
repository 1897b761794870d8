#!/usr/bin/env bash
# Quick start, first command: installs what is missing, builds the game and runs it: in a window
# when there is a display, otherwise the headless free-ride demo. It says which. Extra arguments go
# to `citydrive play` or `citydrive run`.
set -euo pipefail
cd "$(dirname "$0")/.."
CITYDRIVE_DEV_TOOLS=0 scripts/install-deps.sh
scripts/build.sh release

# Why there is no display to open the window on; nothing when there is one. A Wayland display or a
# local X display counts when its socket is there; a remote X display is taken on trust.
no_display() {
  case "${SDL_VIDEODRIVER:-}" in offscreen | dummy) echo "SDL_VIDEODRIVER=$SDL_VIDEODRIVER"; return ;; esac
  if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [[ -S $socket ]] && return
  fi
  if [[ -n "${DISPLAY:-}" ]]; then
    [[ $DISPLAY =~ ^(unix)?:([0-9]+) ]] || return
    [[ -S /tmp/.X11-unix/X${BASH_REMATCH[2]} ]] && return
  fi
  if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "no display answers at ${DISPLAY:+DISPLAY=$DISPLAY}${DISPLAY:+${WAYLAND_DISPLAY:+, }}${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY}"
  else
    echo "no display"
  fi
}

why=$(no_display)
if [[ -z $why ]]; then
  echo "scripts/run.sh: a display is there: opening the game's window (citydrive play $*)"
  exec build/citydrive play "$@"
fi
# The demo's choices unless the arguments make their own.
args=("$@")
what="the headless run"
if [[ ! " $* " =~ \ --(free-ride|career|career-all|play|online)[\ =] ]]; then
  args+=(--free-ride 0)
  what="the headless free-ride demo"
fi
[[ " $* " =~ \ --(age-answer|play)[\ =] ]] || args=(--age-answer yes "${args[@]}")
echo "scripts/run.sh: $why: running $what (citydrive run ${args[*]})"
exec build/citydrive run "${args[@]}"
