#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(RectTransform);

// Out of line, so that any use of the type links this file and with it the registration.
RectTransform::~RectTransform() = default;

void RectTransform::SetSize(const glm::vec2& size) {
    size_ = {size.x > 0.0f ? size.x : 0.0f, size.y > 0.0f ? size.y : 0.0f};
}

glm::vec2 RectTransform::anchoredPosition() const {
    const glm::vec3& p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
    glm::vec3 p = transform()->localPosition();
    transform()->SetLocalPosition({position.x, position.y, p.z});
}

Rect RectTransform::rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

Rect RectTransform::PixelAdjustedRect() const {
    Rect r = rect();
    return {std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)};
}

}  // namespace cd
