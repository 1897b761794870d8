#!/usr/bin/env bash
# scripts/check-layers.sh finds an engine file that includes a game header, by name or by a
# relative path, names the file and line, and passes a tree without one.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/src/platform/core" "$tree/src/game"
echo '#pragma once' > "$tree/src/game/car.h"
printf '#include <vector>\n#include "platform/core/b.h"\n#include "b.h"\n' > "$tree/src/platform/core/a.h"
echo '#pragma once' > "$tree/src/platform/core/b.h"
"$check" "$tree" > "$tree/out" || fail "a clean tree was refused: $(cat "$tree/out")"

printf '#include "platform/core/b.h"\n  #  include "game/car.h"\n' > "$tree/src/platform/core/c.cpp"
printf '#include <game/car.h>\n' > "$tree/src/platform/core/d.h"
printf '\n\n#include "../../game/car.h"\n' > "$tree/src/platform/core/e.cpp"
if "$check" "$tree" > "$tree/out"; then fail "game includes were let through"; fi
for want in "src/platform/core/c.cpp:2: includes game/car.h" "src/platform/core/d.h:1: includes game/car.h" \
    "src/platform/core/e.cpp:3: includes game/car.h"; do
  grep -qF "$want" "$tree/out" || fail "missing '$want' in: $(cat "$tree/out")"
done
[[ $(wc -l < "$tree/out") == 3 ]] || fail "more than the three includes reported: $(cat "$tree/out")"
echo "check-layers finds game includes in the engine"
