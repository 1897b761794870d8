#pragma once

#include "platform/core/component.h"

namespace Game {

// Marks the player's car; collectables and speed cameras look for it on the entering collider's
// object or a parent. Before its first frame it applies the current car's upgrade levels to the
// car's vehicle values, once, on top of what the car template carries.
class Player : public cd::Component {
public:
    static constexpr float kStepPerLevel = 0.095f;

    ~Player() override;
    void Start() override;
};

}  // namespace Game
