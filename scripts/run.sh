#!/usr/bin/env bash
# Quick start, first command: installs what is missing, builds the game and runs its main job.
# Extra arguments go to `citydrive run`.
set -euo pipefail
cd "$(dirname "$0")/.."
CITYDRIVE_DEV_TOOLS=0 scripts/install-deps.sh
scripts/build.sh release
exec build/citydrive run "$@"
