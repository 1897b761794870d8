/*
 * Turns the object by a small step each frame, rebuilding the cached quaternion only when the step
 * differs from the last one.
 */
#include "props/rotate_game_obj.h"

#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(RotateGameObj);

RotateGameObj::~RotateGameObj() = default;

void RotateGameObj::Update() {
    glm::vec3 step = m_EulerAngleVelocity * cd::Time::deltaTime();
    if (!turnKnown_ || step != lastStep_) {
        lastStep_ = step;
        turn_ = cd::EulerToQuat(step);
        turnKnown_ = true;
    }
    // As Transform::Rotate does, with the turn already known.
    cd::Transform* t = transform();
    // Multiplying on the right makes the turn about the object's own axes.
    t->SetLocalRotation(t->localRotation() * turn_);
}
