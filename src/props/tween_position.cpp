/*
 * Places the object in world space; on the way back the ends swap, so t still runs from 0 to 1.
 */
#include "props/tween_position.h"

#include "platform/core/component_registry.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(TweenPosition);

TweenPosition::~TweenPosition() = default;

void TweenPosition::Place(float t, bool forward) {
    transform()->SetPosition(forward ? glm::mix(StartPosition, FinishPosition, t)
                                     : glm::mix(FinishPosition, StartPosition, t));
}
