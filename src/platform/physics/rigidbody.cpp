/*
 * Keeps a body's own settings and pending moves, passes pose reads and teleports to its transform,
 * and registers the body with the physics world while it is enabled.
 */
#include "platform/physics/rigidbody.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/physics/physics_world.h"

namespace cd {

CD_REGISTER_COMPONENT(Rigidbody);

// Out of line, so that any use of the type links this file and with it the registration.
Rigidbody::~Rigidbody() = default;

void Rigidbody::SetMass(float mass) {
    // Negated so that NaN, which compares false, is refused too; a throw leaves the old mass.
    if (!(mass > 0.0f) || !std::isfinite(mass)) throw std::invalid_argument("a rigid body's mass must be above 0");
    mass_ = mass;
}

glm::vec3 Rigidbody::position() const { return transform()->position(); }
glm::quat Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::SetPosition(const glm::vec3& p) {
    // A target left pending would pull the body away again at the next step.
    movePosition_.reset();
    transform()->SetPosition(p);
}

void Rigidbody::SetRotation(const glm::quat& r) {
    moveRotation_.reset();
    transform()->SetRotation(r);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
    movePosition_.reset();
    moveRotation_.reset();
    // Find, unlike Get, never makes a world just to leave it.
    if (PhysicsWorld* w = PhysicsWorld::Find())
        w->RemoveBody(*this);
    else
        slot_ = -1;
}

// Reflect writes mass_ directly, bypassing SetMass, so its check is repeated after reading.
void Rigidbody::CheckRead() const {
    if (!(mass_ > 0.0f) || !std::isfinite(mass_))
        throw JsonError(fmt::format("Rigidbody on '{}': mass must be above 0", gameObject()->name()));
}

}  // namespace cd
