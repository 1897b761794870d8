/*
 * Orbits a camera around a pivot by horizontal drags. OnEnable and Start both call Listen, and
 * area_ marks an existing subscription so that a second call adds none.
 */
#include "props/rotate_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(RotateCamera);

RotateCamera::~RotateCamera() = default;

// The drag area may be added after this component: try again before the first frame.
void RotateCamera::OnEnable() { Listen(); }
void RotateCamera::Start() { Listen(); }

void RotateCamera::Listen() {
    if (area_) return;
    auto* area = GetComponent<cd::DragArea>();
    if (!area) {
        // Until the component has started, a missing area is no error, as Start tries again.
        if (started()) cd::Log::Errorf("RotateCamera on '{}' has no drag area to listen to", gameObject()->name());
        return;
    }
    area_ = area;
    area->onDrag.Subscribe(this, [this](glm::vec2 d) { OnDrag(d); });
}

void RotateCamera::OnDisable() {
    if (cd::DragArea* area = area_.get()) area->onDrag.Unsubscribe(this);
    // Cleared so that the next OnEnable subscribes again.
    area_ = nullptr;
}

void RotateCamera::OnDrag(const glm::vec2& deltaPixels) {
    if (!camera || !pivot) {
        cd::Log::Errorf("RotateCamera on '{}' needs a camera and a pivot", gameObject()->name());
        return;
    }
    cd::Transform* t = camera->transform();
    glm::vec3 around = pivot->transform()->position();
    glm::quat turn = glm::angleAxis(glm::radians(deltaPixels.x * speed), glm::vec3(0.0f, 1.0f, 0.0f));
    // Position and rotation take the same turn, so height and distance to the pivot stay the same
    // and the pivot keeps its place in view.
    t->SetPosition(around + turn * (t->position() - around));
    t->SetRotation(turn * t->rotation());
}
