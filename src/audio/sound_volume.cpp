/*
 * The one surviving instance copies the stored setting to the audio listener, so a changed
 * preference takes effect at its next Update.
 */
#include "audio/sound_volume.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"

CD_REGISTER_COMPONENT(SoundVolume);

void SoundVolume::Awake() {
    if (instance && instance.get() != this) {
        cd::Destroy(this);
        return;
    }
    instance = this;
    cd::SceneManager::DontDestroyOnLoad(gameObject());
}

void SoundVolume::Update() {
    // A duplicate being destroyed must not act; a missing preference counts as full volume.
    if (instance.get() != this) return;
    cd::AudioListener::SetVolume(static_cast<float>(cd::Preferences::GetInt(Key, 1)));
}
