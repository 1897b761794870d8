#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"

namespace cd {
class Button;
class JsonReader;
}  // namespace cd

namespace Game {

// Plays the game's short sounds, several at once, through a few audio sources of its own (children
// of its object), so the sound setting's master volume and the global pause reach them as they
// reach the music. It also taps for every button that does something. Made once, in the first
// scene that holds one, and kept for the run; a copy in a later scene removes only itself.
class SoundEffects : public cd::Component {
public:
    static constexpr int kDefaultVoices = 8;

    static inline cd::StaticRef<SoundEffects> Instance;

    // Scene-configured: how many sounds can play at once, and the clip of an interface tap.
    int voices = kDefaultVoices;
    std::string tap;

    // Plays the clip once through the surviving instance; nothing without one, or for no clip.
    static void Play(const std::shared_ptr<const cd::AudioClip>& clip, float volume = 1.0f);
    // Plays the clip once on a free voice, or else on the one nearest its end. A sound that ignores
    // the global pause still plays while the game is paused (a tap on the pause overlay).
    void PlayOneShot(const std::shared_ptr<const cd::AudioClip>& clip, float volume, bool ignorePause);

    // The built-in clip a scene-configured field names; none for an empty name. Throws JsonError
    // naming the component's object and the field when no such clip exists.
    static std::shared_ptr<const cd::AudioClip> ClipOf(const cd::Component& owner, const char* field,
                                                       const std::string& name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("voices", voices);
        v("tap", tap);
        if constexpr (std::is_same_v<V, cd::JsonReader>) tapClip_ = ClipOf(*this, "tap", tap);
    }

private:
    void OnButton(cd::Button& button);

    std::vector<cd::Ref<cd::AudioSource>> sources_;
    std::shared_ptr<const cd::AudioClip> tapClip_;
};

}  // namespace Game
