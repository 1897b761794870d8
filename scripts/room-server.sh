#!/usr/bin/env bash
# Starts the room server of online play: scripts/room-server.sh [--port N] [--redis URL] [--host ADDR]
# [--public-address HOST:PORT]. Port 2567 on 127.0.0.1 by default; with --redis the rooms are shared
# with every other server process on the same Redis. Installs the server's packages from the
# committed lock file when they are missing (--install-only does only that). Stops cleanly on SIGTERM.
set -euo pipefail
cd "$(dirname "$0")/../server"

install_only=0
if [[ "${1:-}" == "--install-only" ]]; then install_only=1; shift; fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "room-server: Node.js and npm are needed (scripts/install-deps.sh installs them)" >&2
  # 77: the test step's code for "skipped"
  if ((install_only)); then exit 77; fi
  exit 2
fi
# Servers started at the same time install once: the others wait here for the first (npm ci
# empties node_modules before it fills it again).
if command -v flock >/dev/null; then
  exec 9>.install.lock
  flock 9
fi
# Installed and current: the lock file npm keeps in node_modules matches the committed one.
if ! cmp -s package-lock.json node_modules/.package-lock.json 2>/dev/null &&
   ! node -e 'const a=require("./package-lock.json").packages,b=require("./node_modules/.package-lock.json").packages;for(const k in a)if(k&&!a[k].optional&&(!b[k]||b[k].version!==a[k].version))process.exit(1)' 2>/dev/null; then
  echo "room-server: installing the server's packages (npm ci)" >&2
  npm ci --no-audit --no-fund --loglevel=error >&2
fi
if ((install_only)); then exit 0; fi
exec 9>&-
exec node index.js "$@"
