/*
 * Fixes the two end points once, when the mover's routine begins, then places the object between
 * them in local space.
 */
#include "props/move_position.h"

#include "platform/core/component_registry.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(MovePosition);

MovePosition::~MovePosition() = default;

// From x = 5 with PosDelta.x = 2, legs run between 7 and 3.
void MovePosition::Begin() {
    glm::vec3 here = transform()->localPosition();
    start_ = here + PosDelta;
    finish_ = here - PosDelta;
}

void MovePosition::Place(float t, bool forward) {
    transform()->SetLocalPosition(forward ? glm::mix(start_, finish_, t) : glm::mix(finish_, start_, t));
}
