#pragma once

#include "platform/core/component.h"
#include "platform/core/static_ref.h"

// Puts the sound setting into effect: the master volume of everything the game plays follows the
// preference "SoundVolume" (1 full, 0 silent) every frame. Made once and kept for the run; a copy
// in a later scene removes only itself.
class SoundVolume : public cd::Component {
public:
    static constexpr const char* Key = "SoundVolume";

    static inline cd::StaticRef<SoundVolume> instance;

    void Awake() override;
    void Update() override;

private:
    static void Apply();
};
