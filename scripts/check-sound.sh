#!/usr/bin/env bash
# Records the game's sound through SDL's disk audio driver during a 20 s free ride with the music
# off, once with the sound setting on and once with it off, and prints the level of each. Fails
# unless the first is heard and the second is silent.
# Usage: scripts/check-sound.sh [CITYDRIVE] [FRAMES]   (default: build/citydrive, else build-asan; 1200)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-}
if [[ -z $bin ]]; then
  for b in build/citydrive build-asan/citydrive; do [[ -x $b ]] && { bin=$b; break; }; done
fi
[[ -n $bin && -x $bin ]] || { echo "check-sound: no citydrive binary (build it, or name one)" >&2; exit 2; }
frames=${2:-1200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for setting in on off; do
  mkdir -p "$work/$setting"
  volume=$([[ $setting == on ]] && echo 1 || echo 0)
  printf '{"entries": {"MusicPlayer.IsPlaying": {"int": 0}, "SoundVolume": {"int": %d}}}\n' "$volume" \
    >"$work/$setting/prefs.json"
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$setting.raw" \
    "$bin" play --quiet --free-ride 0 --autopilot --frames "$frames" --data-dir "$work/$setting" \
    >"$work/$setting.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "check-sound: the run failed:" >&2; cat "$work"/*.log >&2; exit 1; }
done

# The window's device takes 32-bit float stereo at 48 kHz, which the disk driver writes as it is.
python3 - "$work/on.raw" "$work/off.raw" <<'PY'
import array, math, sys
levels = {}
for name, path in zip(("sound on", "sound off"), sys.argv[1:]):
    a = array.array("f")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    rms = math.sqrt(sum(x * x for x in a) / max(len(a), 1))
    peak = max((abs(x) for x in a), default=0.0)
    nonzero = sum(1 for x in a if x != 0.0)
    levels[name] = (rms, peak)
    print(f"{name}: {len(a) / 2 / 48000:.1f} s recorded, RMS {rms:.4f} ({20 * math.log10(rms) if rms else float('-inf'):.1f} dBFS), "
          f"peak {peak:.4f}, {nonzero} samples not zero")
ok = levels["sound on"][0] > 0.01 and levels["sound off"][1] == 0.0
print("check-sound: " + ("heard with the sound on, silent with it off" if ok else "FAILED"))
sys.exit(0 if ok else 1)
PY
