/*
 * Plays short clips through a pool of child audio sources that Awake creates once. Button clicks
 * and the static Play both end in PlayOneShot, which picks a voice and sets it up afresh. Instance
 * marks the one copy that builds voices and answers clicks.
 */
#include "audio/sound_effects.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"

namespace Game {

CD_REGISTER_COMPONENT(SoundEffects);

namespace {

// How far through its clip a source is, 0 to 1.
float Progress(const cd::AudioSource& s) {
    float length = s.clip() ? s.clip()->length() : 0.0f;
    // No clip or a zero length counts as finished, which avoids dividing by zero and makes that
    // voice the first to be reused.
    return length > 0.0f ? s.time() / length : 1.0f;
}

}  // namespace

std::shared_ptr<const cd::AudioClip> SoundEffects::ClipOf(const cd::Component& owner, const char* field,
                                                          const std::string& name) {
    if (name.empty()) return nullptr;
    auto clip = cd::AudioClip::Load(name);
    if (!clip)
        throw cd::JsonError(fmt::format("{} on '{}': {}: no audio clip '{}'", owner.typeName(),
                                        owner.gameObject()->name(), field, name));
    return clip;
}

void SoundEffects::Awake() {
    if (Instance && Instance.get() != this) {
        cd::Destroy(this);
        return;
    }
    Instance = this;
    cd::SceneManager::DontDestroyOnLoad(gameObject());
    if (!tapClip_) tapClip_ = ClipOf(*this, "tap", tap);  // made in code rather than read
    // The count is held to 1 to 32: a configured 0 still gives one voice, 100 gives 32.
    for (int i = 0; i < std::clamp(voices, 1, 32); ++i) {
        auto* source =
            cd::GameObject::Create(fmt::format("Voice {}", i), gameObject())->AddComponent<cd::AudioSource>();
        source->SetPlayOnAwake(false);
        sources_.emplace_back(source);
    }
}

void SoundEffects::OnEnable() { cd::Button::AnyClicked.Subscribe(this, &SoundEffects::OnButton); }

void SoundEffects::OnDisable() { cd::Button::AnyClicked.Unsubscribe(this); }

void SoundEffects::OnButton(cd::Button&) {
    if (Instance.get() == this) PlayOneShot(tapClip_, 1.0f, true);
}

void SoundEffects::Play(const std::shared_ptr<const cd::AudioClip>& clip, float volume) {
    if (Instance) Instance->PlayOneShot(clip, volume, false);
}

void SoundEffects::PlayOneShot(const std::shared_ptr<const cd::AudioClip>& clip, float volume, bool ignorePause) {
    if (!clip) return;
    cd::AudioSource* pick = nullptr;
    for (auto& ref : sources_) {
        cd::AudioSource* s = ref.get();
        if (!s || !s->isActiveAndEnabled()) continue;
        if (!s->isPlaying() && !s->isPaused()) {
            pick = s;
            break;
        }
        // With all voices busy at 0.4, 0.9 and 0.6, the second is cut off. Shares are compared,
        // not seconds left, and a tie keeps the earlier voice.
        if (!pick || Progress(*s) > Progress(*pick)) pick = s;
    }
    if (!pick) return;
    // Voices are reused, so every setting is written again; otherwise a tap's pause exemption
    // would stick to the next sound.
    pick->SetClip(clip);
    pick->SetVolume(volume);
    pick->SetLoop(false);
    pick->SetIgnoreListenerPause(ignorePause);
    pick->Play();
}

}  // namespace Game
