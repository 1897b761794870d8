#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libcurl4-openssl-dev libzip-dev libcpp-httplib-dev
  libglm-dev libfmt-dev libcli11-dev
  libsndfile1-dev
  libwebsocketpp-dev libboost-dev libmsgpack-cxx-dev
  zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  curl zip
  dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  # The 3D view: OpenGL through libepoxy, meshes read with tinygltf, Mesa for machines without a GPU.
  libepoxy-dev libtinygltf-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgl1 libglx-mesa0 libgles2
  nodejs redis-server
)
# The room server's packages come from the npm registry (scripts/room-server.sh installs them from
# the committed lock file). Some Node.js builds carry npm inside the nodejs package; Debian's ships it apart.
if ! command -v npm >/dev/null; then packages+=(npm); fi
# What the tests run besides the programs: the city generator (python3), a certificate for the
# HTTPS check (openssl), and the definitions the test build makes its Russian locale from (locales;
# installing the package generates no locale and changes no system setting).
packages+=(python3 openssl locales)
# Tools for the benchmarks and the fuzz target; the game itself does not need them.
if [[ "${CITYDRIVE_DEV_TOOLS:-1}" == 1 ]]; then
  packages+=(rapidjson-dev libbullet-dev clang)
  # The window front-end's tests run it under a virtual X display.
  packages+=(xvfb xauth)
  # CI installs the Debian package into a fresh system root made with debootstrap.
  packages+=(debootstrap strace)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) != 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
