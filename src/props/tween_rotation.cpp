/*
 * Prepares the body in Awake, then turns it at each of the mover's steps.
 */
#include "props/tween_rotation.h"

#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(TweenRotation);

TweenRotation::~TweenRotation() = default;

void TweenRotation::Awake() {
    rb = GetComponent<cd::Rigidbody>();
    if (!rb) return;  // the routine reports it at its first step
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
}

void TweenRotation::Place(float t, bool forward) {
    if (!rb) throw std::runtime_error("TweenRotation on '" + gameObject()->name() + "' has no rigid body to turn");
    // Mixing angles rather than quaternions keeps long turns: 0 to 270 passes through 135, and 0
    // to 360 is a full turn instead of none.
    glm::vec3 euler = forward ? glm::mix(StartRotation, FinishRotation, t) : glm::mix(FinishRotation, StartRotation, t);
    rb->MoveRotation(cd::EulerToQuat(euler));
}
