#pragma once

namespace cd {

// What every audio source plays through, per run: the global pause (while on, no source advances
// unless it ignores the pause) and the master volume.
class AudioListener {
public:
    static bool pause();
    static void SetPause(bool paused);
    // 0 (silent) to 1 (full); other values are clamped, and a value that is not a number counts as 0.
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace cd
