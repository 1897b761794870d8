#!/usr/bin/env bash
# The engine (src/platform) includes no game header. Every #include in src/platform that names a
# file of the source tree, directly or by a relative path, must name one under src/platform.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT holds src/; default: this checkout)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
src=$root/src
[[ -d $src/platform ]] || { echo "check-layers: no $src/platform" >&2; exit 2; }

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">]'
found=0
while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    [[ $text =~ $include_re ]] || continue
    quote=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
    # Where the compiler would look: next to the file (quoted includes only), then under src/.
    candidates=("$src/$name")
    [[ $quote == '"' ]] && candidates=("$(dirname "$file")/$name" "$src/$name")
    for c in "${candidates[@]}"; do
      [[ -e $c ]] || continue
      target=$(realpath "$c")
      if [[ $target == "$src/"* && $target != "$src/platform/"* ]]; then
        echo "${file#"$root"/}:$line: includes ${target#"$src"/}, a game header; the engine includes no game header"
        found=1
      fi
      break
    done
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src/platform" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) -print0)

if ((found)); then exit 1; fi
echo "check-layers: src/platform includes no game header"
