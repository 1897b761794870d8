/*
 * Places a camera behind its target by blending from where it stands toward a computed place and
 * then turning it to look. LateUpdate and SnapToTarget both go through Follow and differ only in
 * the blend they pass. OnEnable and OnDisable maintain one reference shared by all instances,
 * which Active tries before it searches the scenes.
 */
#include "platform/vehicle/chase_camera.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/scene_manager.h"
#include "platform/core/static_ref.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

namespace cd {

CD_REGISTER_COMPONENT(ChaseCamera);

namespace {
StaticRef<ChaseCamera>& LastEnabled() {
    static StaticRef<ChaseCamera> cam;
    return cam;
}
}  // namespace

ChaseCamera::~ChaseCamera() = default;

ChaseCamera* ChaseCamera::Active() {
    ChaseCamera* last = LastEnabled().get();
    if (last && last->isActiveAndEnabled()) return last;
    // Without a current engine the scene search is skipped and the answer is null.
    if (!Engine::TryCurrent()) return nullptr;
    for (ChaseCamera* c : SceneManager::FindObjectsOfType<ChaseCamera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

Transform* ChaseCamera::target() const {
    GameObject* go = target_.get();
    return go ? go->transform() : nullptr;
}

void ChaseCamera::SetTarget(Transform* target) { target_ = target ? target->gameObject() : nullptr; }

Camera* ChaseCamera::camera() const { return GetComponent<Camera>(); }

void ChaseCamera::OnEnable() { LastEnabled() = this; }

void ChaseCamera::OnDisable() {
    // Another camera may have been enabled since; disabling this one must not make Active forget
    // it.
    if (LastEnabled() == this) LastEnabled() = nullptr;
}

void ChaseCamera::SnapToTarget() { Follow(1.0f); }

void ChaseCamera::LateUpdate() {
    float blend = 1.0f;
    // The exponential makes the gap left after a given time independent of the frame rate. With
    // sharpness 8 and a step of 1/60 s, blend is 1 - e^(-0.133), about 0.125.
    if (followSharpness > 0.0f) blend = 1.0f - std::exp(-followSharpness * Time::deltaTime());
    Follow(blend);
}

void ChaseCamera::Follow(float blend) {
    Transform* t = target();
    if (!t) return;
    glm::vec3 at = t->position();
    glm::vec3 heading = t->forward();
    heading.y = 0.0f;
    // A target pointing straight up or down has no heading: keep the side the camera is on.
    if (glm::length(heading) < 1e-4f) {
        heading = at - transform()->position();
        heading.y = 0.0f;
    }
    // With the camera straight above or below as well, +Z stands in, since normalizing a near-zero
    // vector would give unusable numbers.
    heading = glm::length(heading) < 1e-4f ? glm::vec3(0, 0, 1) : glm::normalize(heading);
    glm::vec3 place = at - heading * distance + glm::vec3(0.0f, height, 0.0f);
    Transform* self = transform();
    glm::vec3 now = blend >= 1.0f ? place : self->position() + (place - self->position()) * blend;
    self->SetPosition(now);
    glm::vec3 look = at + glm::vec3(0.0f, lookAtHeight, 0.0f);
    // When camera and look point coincide there is no direction to turn to, so the rotation stays.
    if (glm::length(look - now) > 1e-4f) self->LookAt(look);
}

void ChaseCamera::CheckRead() const {
    auto fail = [&](const char* what) {
        throw JsonError(fmt::format("ChaseCamera on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    if (!std::isfinite(distance) || !std::isfinite(height) || !std::isfinite(lookAtHeight))
        fail("distance, height and lookAtHeight must be numbers");
    if (!(followSharpness >= 0.0f) || !std::isfinite(followSharpness)) fail("followSharpness must not be negative");
}

}  // namespace cd
