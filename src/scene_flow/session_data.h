#pragma once

#include "platform/core/component.h"
#include "platform/core/static_ref.h"

namespace Game {

// Survives every scene change in the start-up scene; tells the city scenes whether this run is online.
class SessionData : public cd::Component {
public:
    static inline cd::StaticRef<SessionData> Instance;

    // Set by online play once it has entered a room; cleared by SceneLoader::Load.
    bool Multiplayer = false;

    void Awake() override;
};

}  // namespace Game
