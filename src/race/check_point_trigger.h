#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Game {

class CheckPointsMode;

// The gate of a route: driving the player's car through its trigger volume moves the route on,
// once, and removes the gate. AI cars pass without effect. A track's gate counts only while the
// race clock runs; a car that is already inside it when the clock starts counts then.
class CheckPointTrigger : public cd::Component {
public:
    ~CheckPointTrigger() override;

    cd::Ref<CheckPointsMode> _missionController;  // the route that owns this gate

    void Awake() override;
    void OnTriggerEnter(cd::Collider& other) override;
    void OnTriggerExit(cd::Collider& other) override;
    void Update() override;

private:
    void Pass();

    // The player's colliders inside the gate that came in before it counted.
    std::vector<cd::Ref<cd::Collider>> waiting_;
    // The gate is destroyed only at the end of the frame; a second collider of the same car in the
    // same step must not count it again.
    bool passed_ = false;
};

}  // namespace Game
