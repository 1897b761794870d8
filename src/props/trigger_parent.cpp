/*
 * Reparents what enters the trigger and releases it on exit. Both events pick the object through
 * Rider, so enter and exit follow one rule.
 */
#include "props/trigger_parent.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

CD_REGISTER_COMPONENT(TriggerParent);

TriggerParent::~TriggerParent() = default;

// With no rigid body here or above, the collider's own object is carried; otherwise the object
// holding the collider's body.
cd::GameObject* TriggerParent::Rider(cd::Collider& other) const {
    if (!GetComponentInParent<cd::Rigidbody>()) return other.gameObject();
    cd::Rigidbody* body = other.GetComponentInParent<cd::Rigidbody>();
    return body ? body->gameObject() : nullptr;
}

void TriggerParent::OnTriggerEnter(cd::Collider& other) {
    if (cd::GameObject* rider = Rider(other)) rider->SetParent(gameObject(), true);
}

void TriggerParent::OnTriggerExit(cd::Collider& other) {
    if (cd::GameObject* rider = Rider(other)) rider->SetParent(nullptr, true);
}
