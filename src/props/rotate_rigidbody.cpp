/*
 * Takes the body over once in Awake, then adds a small turn to its current rotation at each
 * physics step.
 */
#include "props/rotate_rigidbody.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(RotateRigidbody);

RotateRigidbody::~RotateRigidbody() = default;

void RotateRigidbody::Awake() {
    rb = GetComponent<cd::Rigidbody>();
    if (!rb) {
        // Said once, rather than failing every physics step.
        cd::Log::Errorf("RotateRigidbody on '{}' has no rigid body to turn", gameObject()->name());
        SetEnabled(false);
        return;
    }
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
}

void RotateRigidbody::FixedUpdate() {
    if (!rb) return;
    // The increment is multiplied on the right, which turns about the body's own axes; on the left
    // it would turn about the world's.
    rb->MoveRotation(rb->rotation() * cd::EulerToQuat(m_EulerAngleVelocity * cd::Time::deltaTime()));
}
