/*
 * Plays random clips one after another through one source and keeps the music switch and volume in
 * the preferences. The static setters change both the source and the store; without an instance
 * they only store, and Awake applies the stored values later. Update starts the next track once
 * the current one has ended.
 */
#include "audio/music_player.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/io/preferences.h"

namespace Game {

CD_REGISTER_COMPONENT(MusicPlayer);

bool MusicPlayer::IsPlaying() { return cd::Preferences::GetInt(IsPlayingKey, 1) == 1; }

void MusicPlayer::SetIsPlaying(bool value) {
    if (Instance && Instance->source) {
        if (value)
            Instance->source->UnPause();
        else
            Instance->source->Pause();
    }
    cd::Preferences::SetInt(IsPlayingKey, value ? 1 : 0);
    cd::Preferences::Save();
}

float MusicPlayer::Volume() { return cd::Preferences::GetFloat(VolumeKey, kDefaultVolume); }

void MusicPlayer::SetVolume(float value) {
    if (Instance && Instance->source) Instance->source->SetVolume(value);
    cd::Preferences::SetFloat(VolumeKey, value);
    cd::Preferences::Save();
}

void MusicPlayer::Awake() {
    if (Instance && Instance.get() != this) {
        cd::Destroy(gameObject());
        return;
    }
    Instance = this;
    cd::SceneManager::DontDestroyOnLoad(gameObject());
    PlayRandomTrack();
    // Must follow PlayRandomTrack: with the music off, this pauses the track just started, so
    // switching it on later has something to resume.
    SetIsPlaying(IsPlaying());
    SetVolume(Volume());
}

void MusicPlayer::Update() {
    if (Instance.get() != this || !source) return;
    // A paused track has not ended, and a time scale near zero holds back the next one.
    if (IsPlaying() && !source->isPlaying() && !source->isPaused() && cd::Time::timeScale() > 0.0001f)
        PlayRandomTrack();
}

void MusicPlayer::PlayRandomTrack() {
    if (!loaded_) {
        loaded_ = true;  // once, whatever it finds: a folder of broken files is no music, not a retry a frame
        all = cd::AudioClip::LoadAll(MusicFolder);
    }
    if (all.empty() || !source) return;
    source->SetClip(all[cd::Random::Range(0, static_cast<int>(all.size()))]);
    source->SetLoop(false);
    source->Play();
}

}  // namespace Game
