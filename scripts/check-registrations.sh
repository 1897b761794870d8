#!/usr/bin/env bash
# Every component type the sources register reaches the built program: a registration lives in a
# .cpp nothing references, which a link of static libraries drops unless it takes them whole.
# Usage: scripts/check-registrations.sh [BINARY]   (default: build/citydrive, the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/citydrive}

expected=$(grep -rhoE --include='*.cpp' '^[[:space:]]*CD_REGISTER_COMPONENT\([A-Za-z0-9_]+\)' src |
  sed -E 's/.*\(([A-Za-z0-9_]+)\)/\1/' | sort -u)
listed=$("$binary" components | sort -u)
if [[ -z $expected ]]; then
  echo "check-registrations: found no registration in src/" >&2
  exit 2
fi
missing=$(comm -23 <(echo "$expected") <(echo "$listed"))
if [[ -n $missing ]]; then
  echo "check-registrations: $binary lacks these component types:" $missing >&2
  exit 1
fi
echo "check-registrations: $binary has all $(echo "$expected" | wc -l) component types"
