/*
 * Moves a camera behind a target once per frame and picks which such camera counts as the active
 * one. Both LateUpdate and SnapToTarget end in Follow, differing only in the blend they pass: a
 * share of the remaining gap, or 1 for all of it. Follow works out the ideal place from the
 * target's heading and speed, blends towards it, lets KeepClear shorten the result, then sets
 * position, field of view and aim. The smoothed speed share and the base field of view carry over
 * between frames.
 */
#include "platform/vehicle/chase_camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/scene_manager.h"
#include "platform/core/static_ref.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/shape.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_car.h"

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
    // Another camera may have been enabled since; disabling this one must not clear that one's
    // claim.
    if (LastEnabled() == this) LastEnabled() = nullptr;
}

void ChaseCamera::SnapToTarget() { Follow(1.0f); }

void ChaseCamera::LateUpdate() {
    float blend = 1.0f;
    // The exponential makes smoothing independent of frame rate: sharpness 8 at 1/60 s gives about
    // 0.125, and two such steps close as much as one of 1/30 s.
    if (followSharpness > 0.0f) blend = 1.0f - std::exp(-followSharpness * Time::deltaTime());
    Follow(blend);
}

glm::vec3 ChaseCamera::KeepClear(const glm::vec3& from, const glm::vec3& to) const {
    glm::vec3 d = to - from;
    float length = glm::length(d);
    if (length < 1e-4f) return to;
    std::array<Collider*, 64> found{};
    // The sphere spans the whole sweep: for a length of 6 and clearance 0.35 its radius is 3.35,
    // reaching 0.35 past both ends.
    int n =
        Physics::OverlapSphere((from + to) * 0.5f, length * 0.5f + clearance, found, kAllLayers, QueryTriggers::Ignore);
    const GameObject* own = targetObject();
    float first = 1.0f;
    Shape probe = Shape::Sphere(from, clearance);
    for (int i = 0; i < n; ++i) {
        Collider* c = found[static_cast<size_t>(i)];
        // Only what stands: the target itself, other cars and loose things do not push the camera.
        if (c->attachedRigidbody()) continue;
        const GameObject* go = c->gameObject();
        bool mine = false;
        // Walks up the parents, so a collider on a child of the target counts as the target's own.
        for (const GameObject* o = go; o && !mine; o = o->parent()) mine = o == own;
        if (mine) continue;
        SweepHit hit = Sweep(probe, d, c->worldShape());
        // A solid the look point is inside of already (a low roof over the car) is no wall.
        if (hit.hit && !hit.startsInside) first = std::min(first, hit.time);
    }
    return from + d * first;
}

void ChaseCamera::Follow(float blend) {
    Transform* t = target();
    if (!t) return;
    Camera* cam = camera();
    // Captured once, while still negative. Widening is added to this base, not to the current
    // view, or it would pile up every frame.
    if (cam && baseFieldOfView_ < 0.0f) baseFieldOfView_ = cam->fieldOfView();
    float share = 0.0f;
    if (const VehicleCar* car = t->gameObject()->GetComponent<VehicleCar>(); car && fullSpeed > 0.0f)
        share = std::clamp(car->speed() / fullSpeed, 0.0f, 1.0f);
    // At 70 km/h with fullSpeed 140 this settles at 0.5: 1.25 m further back and 6 degrees wider
    // by default.
    speedShare_ += (share - speedShare_) * blend;
    glm::vec3 at = t->position();
    glm::vec3 heading = t->forward();
    heading.y = 0.0f;
    // A target pointing straight up or down has no heading: keep the side the camera is on.
    if (glm::length(heading) < 1e-4f) {
        heading = at - transform()->position();
        heading.y = 0.0f;
    }
    // With the camera straight above or below as well, no direction is left, so +z stands in and
    // normalize never divides by zero.
    heading = glm::length(heading) < 1e-4f ? glm::vec3(0, 0, 1) : glm::normalize(heading);
    glm::vec3 place = at - heading * (distance + speedPullBack * speedShare_) + glm::vec3(0.0f, height, 0.0f);
    Transform* self = transform();
    glm::vec3 now = blend >= 1.0f ? place : self->position() + (place - self->position()) * blend;
    glm::vec3 look = at + glm::vec3(0.0f, lookAtHeight, 0.0f);
    // Runs after the blend, since a blended position can itself lie behind a wall.
    now = KeepClear(look, now);
    self->SetPosition(now);
    if (cam) cam->SetFieldOfView(baseFieldOfView_ + speedWidening * speedShare_);
    if (glm::length(look - now) > 1e-4f) self->LookAt(look);
}

void ChaseCamera::CheckRead() const {
    auto fail = [&](const char* what) {
        throw JsonError(fmt::format("ChaseCamera on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    if (!std::isfinite(distance) || !std::isfinite(height) || !std::isfinite(lookAtHeight))
        fail("distance, height and lookAtHeight must be numbers");
    // The negated comparison also rejects NaN, for which every ordering test is false.
    if (!(followSharpness >= 0.0f) || !std::isfinite(followSharpness)) fail("followSharpness must not be negative");
    for (float v : {speedPullBack, speedWidening, fullSpeed, clearance})
        if (!(v >= 0.0f) || !std::isfinite(v))
            fail("speedPullBack, speedWidening, fullSpeed and clearance must be numbers, not negative");
}

}  // namespace cd
