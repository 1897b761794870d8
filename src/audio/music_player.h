#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/static_ref.h"

namespace Game {

// The background music: random tracks of the built-in "Music" folder, one after another, switched
// on and off by the music setting and played at the stored volume. Made once, in the first scene
// that holds one, and kept for the rest of the run; a copy in a later scene removes its own object.
class MusicPlayer : public cd::Component {
public:
    static constexpr const char* MusicFolder = "Music";
    static constexpr const char* IsPlayingKey = "MusicPlayer.IsPlaying";
    static constexpr const char* VolumeKey = "MusicPlayer.Volume";
    static constexpr float kDefaultVolume = 0.8f;

    static inline cd::StaticRef<MusicPlayer> Instance;

    cd::Ref<cd::AudioSource> source;  // scene-configured
    std::vector<std::shared_ptr<const cd::AudioClip>> all;

    // The stored flag (on when absent), read from the store on every use.
    static bool IsPlaying();
    // Resumes or pauses the player's track, stores the flag and flushes the store.
    static void SetIsPlaying(bool value);
    static float Volume();
    // Sets the player's volume, stores it and flushes the store.
    static void SetVolume(float value);

    void Awake() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("source", source);
    }

private:
    void PlayRandomTrack();

    bool loaded_ = false;
};

}  // namespace Game
