#!/usr/bin/env bash
# Quick start, second command: installs what is missing, builds the sanitizer build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh asan
cd build-asan
ctest --output-on-failure -j "${CITYDRIVE_JOBS:-$(nproc)}" --timeout 600
