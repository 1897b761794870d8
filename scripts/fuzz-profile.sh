#!/usr/bin/env bash
# Builds the stored-profile fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time: scripts/fuzz-profile.sh [seconds, default 60]. Findings land in
# build-fuzz/artifacts/; the corpus grows in build-fuzz/corpus/ and is kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz

if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for the fuzz target (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

cmake -S tools/fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target profile_fuzz -j "${CITYDRIVE_JOBS:-$(nproc)}"

mkdir -p "$dir/corpus" "$dir/artifacts"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/profile_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
  -dict=tools/fuzz/profile.dict -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
  "$dir/corpus" tools/fuzz/profile_seeds
