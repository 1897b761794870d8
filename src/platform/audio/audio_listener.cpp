/*
 * Holds the run-wide pause flag and master volume in AppStatic values, so each new engine starts
 * unpaused at full volume, whatever an earlier run set.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>

#include "platform/core/app_static.h"

namespace cd {
namespace {

AppStatic<bool> g_paused{false};
AppStatic<float> g_volume{1.0f};

}  // namespace

bool AudioListener::pause() { return g_paused; }
void AudioListener::SetPause(bool paused) { g_paused = paused; }

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float volume) { g_volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f; }

}  // namespace cd
