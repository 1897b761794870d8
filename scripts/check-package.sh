#!/usr/bin/env bash
# Builds the Debian package and checks it as a player's machine would get it: installed with apt into
# a fresh Debian bookworm root (debootstrap, nothing but the base system and the package's own
# dependencies), where it must print its version, run headless and take an offscreen screenshot.
# The source and build trees do not exist in that root, and every file the game opens is traced:
# a path into either tree fails the check.
# Usage: scripts/check-package.sh [DEB]   (default: build it with scripts/build.sh package)
# Needs root (debootstrap, chroot). The base system is kept in /var/cache/citydrive (a week) so a
# second run does not fetch it again; CITYDRIVE_ROOT_CACHE= (empty) turns that off.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd -P)

fail() { echo "check-package: $*" >&2; exit 1; }
[[ $(id -u) == 0 ]] || fail "needs root (debootstrap and chroot)"
for tool in debootstrap strace chroot; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"; done

deb=${1:-}
if [[ -z $deb ]]; then
  deb=$(scripts/build.sh package | tail -n 1)
fi
[[ -f $deb ]] || fail "no package at $deb"
build=$(cd "$(dirname "$deb")/.." && pwd -P)

# The mirror this machine's apt uses, so the check fetches from where the machine may fetch.
mirror=$(grep -hoE '^URIs:[[:space:]]*[^[:space:]]+' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 | awk '{print $2}')
if [[ -z $mirror ]]; then
  mirror=$(grep -hoE '^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+' /etc/apt/sources.list 2>/dev/null | head -n 1 | awk '{print $NF}')
fi
[[ -n $mirror ]] || fail "cannot tell which Debian mirror this machine uses"

root=$(mktemp -d /var/tmp/citydrive-root.XXXXXX)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

cache=${CITYDRIVE_ROOT_CACHE-/var/cache/citydrive}
base=${cache:+$cache/bookworm-minbase.tar}
if [[ -n $base && -f $base && -n $(find "$base" -mtime -7) ]]; then
  tar -C "$root" -xf "$base"
else
  echo "check-package: making a fresh bookworm root (debootstrap)"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; fail "debootstrap failed"; }
  rm -f "$root.log"
  if [[ -n $base ]]; then
    mkdir -p "$cache"
    tar -C "$root" -cf "$base.tmp" . && mv "$base.tmp" "$base"
  fi
fi
[[ ! -e $root$src && ! -e $root$build ]] || fail "the fresh root holds $src or $build"

mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
echo "check-package: apt install ./$(basename "$deb")"
in_root apt-get -o APT::Sandbox::User=root update -qq >/dev/null
DEBIAN_FRONTEND=noninteractive in_root apt-get -o APT::Sandbox::User=root install -y -qq "/tmp/$(basename "$deb")" >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 20 "$root/tmp/apt.log" >&2; fail "the package does not install on a fresh bookworm root"; }

# Each command under strace: the files it opens, as the game sees them inside the root.
traced() {
  local name=$1
  shift
  strace -f -qq -e trace=%file -o "$root/tmp/$name.trace" chroot "$root" /usr/bin/env -i \
    PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 "$@" >"$root/tmp/$name.out" 2>&1 ||
    { tail -n 20 "$root/tmp/$name.out" >&2; fail "installed '$*' failed"; }
  if grep -E "\"($src|$build)(/|\")" "$root/tmp/$name.trace" | head -n 5 | grep .; then
    fail "installed '$*' looked into the source or build tree (above)"
  fi
}
traced version citydrive --version
grep -qE '^citydrive [0-9]+\.[0-9]+\.[0-9]+ \(commit [0-9a-z-]+\)$' "$root/tmp/version.out" ||
  fail "citydrive --version printed: $(cat "$root/tmp/version.out")"
traced run citydrive run --frames 60 --age-answer yes --data-dir /tmp/data
traced play env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy citydrive play --screenshot /tmp/shot.png \
  --age-answer yes --data-dir /tmp/data-play
[[ $(head -c 8 "$root/tmp/shot.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "the screenshot is no PNG"
echo "check-package: $(basename "$deb") installs on a fresh bookworm root and runs there: $(cat "$root/tmp/version.out")"
