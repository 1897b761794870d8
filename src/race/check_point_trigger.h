#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Game {

class CheckPointsMode;

// The gate of a route: driving the player's car through its trigger volume moves the route on,
// once, and removes the gate. AI cars pass without effect.
class CheckPointTrigger : public cd::Component {
public:
    ~CheckPointTrigger() override;

    cd::Ref<CheckPointsMode> _missionController;  // the route that owns this gate

    void Awake() override;
    void OnTriggerEnter(cd::Collider& other) override;

private:
    // The gate is destroyed only at the end of the frame; a second collider of the same car in the
    // same step must not count it again.
    bool passed_ = false;
};

}  // namespace Game
