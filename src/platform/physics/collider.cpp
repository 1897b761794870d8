/*
 * Turns a transform, a centre and a size into a volume in world space, and tells the physics world
 * when that volume must be looked at again. Enabling registers the collider and disabling removes
 * it; in between, the setters report only real changes. Objects with a parent have their volume
 * worked out from the full matrix on each call.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace cd {

// Out of line, so that any use of the type links this file.
Collider::~Collider() = default;

void Collider::SetIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    Changed();
}

void Collider::SetCenter(const glm::vec3& c) {
    if (center_ == c) return;
    center_ = c;
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object; a disabled body is passed over, so one further up can
    // own it.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        for (auto& c : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
    // Find does not create a world, so disabling during shutdown cannot start a new one.
    if (PhysicsWorld* w = PhysicsWorld::Find())
        w->RemoveCollider(*this);
    else
        slot_ = -1;
}

void Collider::Changed() {
    // Dropped even while unregistered, because worldShape can be asked for at any time.
    shapeKept_ = false;
    if (slot_ < 0) return;
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ColliderChanged(*this);
}

Shape Collider::worldShape() const {
    const Transform* tr = transform();
    if (!tr->parent()) {
        // Most bodies are roots: their local pose is the world pose, no matrices needed.
        const glm::quat& q = tr->localRotation();
        const glm::vec3& s = tr->localScale();
        if (!shapeKept_ || q != keptRotation_ || s != keptScale_) {
            keptRotation_ = q;
            keptScale_ = s;
            // The centre follows the signed scale while the size uses its absolute value: centre x
            // 1 under scale x -2 gives -2 before rotation.
            keptOffset_ = q * (center_ * s);
            keptShape_ = MakeShape(glm::vec3(0.0f), glm::mat3_cast(q), glm::abs(s));
            shapeKept_ = true;
        }
        Shape shape = keptShape_;
        shape.center = tr->localPosition() + keptOffset_;
        return shape;
    }
    glm::mat4 m = tr->localToWorld();
    glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    glm::vec3 scale = {glm::length(c0), glm::length(c1), glm::length(c2)};
    // Unit axes even under zero or uneven scale: the box keeps its orientation.
    constexpr float kTiny = 1e-12f;
    glm::vec3 x = scale.x > kTiny ? c0 / scale.x : glm::vec3(1, 0, 0);
    // Takes out the part along x, so that skew from the parents still leaves perpendicular axes.
    glm::vec3 y = c1 - glm::dot(c1, x) * x;
    float ly = glm::length(y);
    if (ly > kTiny) {
        y /= ly;
    } else {
        y = glm::normalize(glm::cross(x, std::abs(x.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
    }
    return MakeShape(glm::vec3(m * glm::vec4(center_, 1.0f)), glm::mat3(x, y, glm::cross(x, y)), scale);
}

}  // namespace cd
