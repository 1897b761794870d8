#include "platform/physics/box_collider.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(BoxCollider);

namespace {
bool ValidSize(const glm::vec3& s) {
    for (int i = 0; i < 3; ++i)
        if (!(s[i] >= 0.0f) || !std::isfinite(s[i])) return false;
    return true;
}
}  // namespace

// Out of line, so that any use of the type links this file and with it the registration.
BoxCollider::~BoxCollider() = default;

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!ValidSize(size)) throw std::invalid_argument("a box collider's size must be finite and not negative");
    if (size_ == size) return;
    size_ = size;
    Changed();
}

Shape BoxCollider::MakeShape(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& scale) const {
    return Shape::Box(center, axes, size_ * scale * 0.5f);
}

void BoxCollider::CheckRead() const {
    if (!ValidSize(size_))
        throw JsonError(fmt::format("BoxCollider on '{}': size must be finite and not negative", gameObject()->name()));
}

}  // namespace cd
