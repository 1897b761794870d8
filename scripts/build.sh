#!/usr/bin/env bash
# Configures and builds one flavour: "release" (build/), "asan" (build-asan/, the test build),
# "bench" (build-bench/, for measuring) or "package" (the release build and its Debian package,
# build/package/citydrive_VERSION_ARCH.deb). Further arguments go to CMake's configure step, e.g.
# `scripts/build.sh release -DCITYDRIVE_BENCH=ON` compiles the benchmarks on the release build's
# libraries (what CI does to check they build; measure with the bench flavour).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
jobs=${CITYDRIVE_JOBS:-$(nproc)}
case "$flavour" in
  # The benchmarks only when asked: CMake would keep an earlier -DCITYDRIVE_BENCH=ON.
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITYDRIVE_TESTS=OFF -DCITYDRIVE_BENCH=OFF) ;;
  asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DCITYDRIVE_SANITIZE=ON -DCITYDRIVE_TESTS=ON) ;;
  # The package is made of the release build as `cmake --install` lays it out under /usr.
  package) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITYDRIVE_TESTS=OFF -DCITYDRIVE_BENCH=OFF) ;;
  bench) dir=build-bench; flags=(-DCMAKE_BUILD_TYPE=Release -DCITYDRIVE_TESTS=OFF -DCITYDRIVE_BENCH=ON) ;;
  *) echo "unknown flavour: $flavour (release, asan, bench, package)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
if [[ $flavour == package ]]; then
  (cd "$dir" && cpack -G DEB >/dev/null)
  ls "$dir"/package/citydrive_*.deb
fi
