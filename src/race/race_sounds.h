#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace cd {
class JsonReader;
}

namespace Game {

// The sounds of a career run, through the game's sound effects: a chime for each gate passed (the
// last one sounds the finish instead), a tick as each of the last five seconds of the race clock
// begins, the finish and the failure.
class RaceSounds : public cd::Component {
public:
    static constexpr int kTickedSeconds = 5;

    // Scene-configured clip names; an empty one is no sound.
    std::string gate, tick, finish, failure;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("gate", gate);
        v("tick", tick);
        v("finish", finish);
        v("failure", failure);
        if constexpr (std::is_same_v<V, cd::JsonReader>) LoadClips();
    }

private:
    void LoadClips();
    void OnGate(int index);

    std::shared_ptr<const cd::AudioClip> gateClip_, tickClip_, finishClip_, failureClip_;
    bool loaded_ = false;
    // The race clock's time left at the last frame it ran; below 0 while no run is on.
    float lastLeft_ = -1.0f;
};

}  // namespace Game
