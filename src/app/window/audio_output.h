#pragma once

#include <SDL2/SDL.h>

#include <mutex>

#include "app/window/audio_mixer.h"

namespace cd::app {

// The game's sound through an SDL audio device, from the mixer. Without a device (none on the
// machine, or SDL's dummy driver) the game runs on silent, which the log says once.
class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool open() const { return device_ != 0; }
    // Once a frame, after the engine's step.
    void Sync();

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    AudioMixer mixer_{48000};
};

}  // namespace cd::app
