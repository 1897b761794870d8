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
    // At once, not only from the first frame: what plays from the start (the music made beside it)
    // is heard after this very frame.
    Apply();
}

void SoundVolume::Update() {
    if (instance.get() != this) return;
    Apply();
}

void SoundVolume::Apply() { cd::AudioListener::SetVolume(static_cast<float>(cd::Preferences::GetInt(Key, 1))); }
