#include "platform/physics/sphere_collider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(SphereCollider);

// Out of line, so that any use of the type links this file and with it the registration.
SphereCollider::~SphereCollider() = default;

void SphereCollider::SetRadius(float radius) {
    if (!(radius >= 0.0f) || !std::isfinite(radius))
        throw std::invalid_argument("a sphere collider's radius must be finite and not negative");
    if (radius_ == radius) return;
    radius_ = radius;
    Changed();
}

Shape SphereCollider::MakeShape(const glm::vec3& center, const glm::mat3&, const glm::vec3& scale) const {
    return Shape::Sphere(center, radius_ * std::max({scale.x, scale.y, scale.z}));
}

void SphereCollider::CheckRead() const {
    if (!(radius_ >= 0.0f) || !std::isfinite(radius_))
        throw JsonError(
            fmt::format("SphereCollider on '{}': radius must be finite and not negative", gameObject()->name()));
}

}  // namespace cd
