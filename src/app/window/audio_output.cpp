/*
 * Plays the mixer through a 48 kHz stereo float device, shared by two threads: the main thread
 * refreshes the voices once a frame, and SDL's audio thread renders them in the callback. One
 * mutex keeps the two apart.
 */
#include "app/window/audio_output.h"

#include "platform/core/log.h"

namespace cd::app {

AudioOutput::AudioOutput() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warningf("sound: no audio ({}); the game runs silent", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert for the hardware, so the callback gets exactly the
    // format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Warningf("sound: no audio device ({}); the game runs silent", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
    // Closing ends the callbacks before the mutex and mixer they use are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

void AudioOutput::Sync() {
    if (!device_) return;
    mixer_.Preload();  // the decoded clips are the main thread's alone; the voices are shared
    std::lock_guard lock(mutex_);
    mixer_.Sync();
}

void AudioOutput::Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    std::lock_guard lock(out->mutex_);
    // A stereo frame is two floats, 8 bytes: 8192 bytes make 1024 frames.
    out->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace cd::app
