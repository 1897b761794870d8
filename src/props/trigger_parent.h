#pragma once

#include "platform/core/component.h"

namespace cd {
class Collider;
class GameObject;
}  // namespace cd

// On an object with a trigger volume: whatever drives in becomes a child of this object (so a
// moving platform carries it) and goes back to the top level of its scene when it leaves, keeping
// its place in the world. A trigger that carries a rigid body carries only rigid bodies.
class TriggerParent : public cd::Component {
public:
    ~TriggerParent() override;

    void OnTriggerEnter(cd::Collider& other) override;
    void OnTriggerExit(cd::Collider& other) override;

private:
    // What to carry for this collider, or null.
    cd::GameObject* Rider(cd::Collider& other) const;
};
