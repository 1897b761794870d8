#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_effects.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace cd::test {

// What the game's sound effects started, as the audio sources show it: Watch() after each frame
// notes every voice that began a clip since the last look (it was idle, changed its clip or went
// back in it). A sound shorter than a frame can end unseen; tests keep their frames shorter.
class SoundLog {
public:
    void Watch() {
        Game::SoundEffects* effects = Game::SoundEffects::Instance.get();
        if (!effects) return;
        for (auto* s : effects->gameObject()->GetComponentsInChildren<AudioSource>(true)) {
            Seen now{s->isPlaying() || s->isPaused(), s->clip() ? s->clip()->name() : "", s->time()};
            Seen& before = seen_[s];
            if (now.on && (!before.on || now.clip != before.clip || now.time < before.time))
                started.push_back(now.clip);
            before = now;
        }
    }
    // Runs frames, watching after each.
    void Run(Engine& engine, int64_t frames) {
        for (int64_t i = 0; i < frames; ++i) {
            engine.Step();
            Watch();
        }
    }
    int Count(const std::string& clip) const {
        return static_cast<int>(std::count(started.begin(), started.end(), clip));
    }

    std::vector<std::string> started;

private:
    struct Seen {
        bool on = false;
        std::string clip;
        float time = 0.0f;
    };
    std::map<const AudioSource*, Seen> seen_;
};

// The game's sound effects as the menu holds them, on an object of their own that lasts the run.
inline Game::SoundEffects* MakeSoundEffects(const std::string& tap = "Sounds/tap") {
    GameObject* go = GameObject::Create("Audio");
    go->SetActive(false);
    auto* effects = go->AddComponent<Game::SoundEffects>();
    effects->tap = tap;
    go->SetActive(true);
    return effects;
}

}  // namespace cd::test
