/*
 * Passes the mover's steps to a rigid body as moves between two fixed positions. The body is
 * looked up in Awake, but a missing one is reported only when Body() throws at the first step.
 */
#include "props/move_rigidbody.h"

#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

CD_REGISTER_COMPONENT(MoveRigidbody);

MoveRigidbody::~MoveRigidbody() = default;

void MoveRigidbody::Awake() { rb = GetComponent<cd::Rigidbody>(); }

cd::Rigidbody& MoveRigidbody::Body() const {
    if (!rb) throw std::runtime_error("MoveRigidbody on '" + gameObject()->name() + "' has no rigid body to move");
    return *rb;
}

void MoveRigidbody::Place(float t, bool forward) {
    Body().MovePosition(forward ? glm::mix(StartPosition, FinishPosition, t)
                                : glm::mix(FinishPosition, StartPosition, t));
}

void MoveRigidbody::AfterFirstStep() { Body().SetIsKinematic(true); }
