/*
 * Holds a rectangle's size and pivot and, when it has anchors, works out its size and position
 * from the parent's rectangle. Without anchors, the anchored position is read from and written to
 * the transform directly. With them, the setters store only offsets, and the transform follows at
 * the next LayOut, which also overwrites a size given to SetSize.
 */
#include "platform/ui/rect_transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(RectTransform);

// Out of line, so that any use of the type links this file and with it the registration.
RectTransform::~RectTransform() = default;

void RectTransform::SetSize(const glm::vec2& size) {
    // Written as a comparison so that a NaN side also becomes 0.
    size_ = {size.x > 0.0f ? size.x : 0.0f, size.y > 0.0f ? size.y : 0.0f};
}

namespace {

// A NaN fails the range comparisons, so it is rejected too.
bool ValidAnchors(const glm::vec2& min, const glm::vec2& max) {
    auto unit = [](float f) { return f >= 0.0f && f <= 1.0f; };
    return unit(min.x) && unit(min.y) && unit(max.x) && unit(max.y) && min.x <= max.x && min.y <= max.y;
}

}  // namespace

glm::vec2 RectTransform::anchoredPosition() const {
    if (anchored()) return anchoredPosition_;
    const glm::vec3& p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
    if (anchored()) {
        anchoredPosition_ = position;
        return;
    }
    glm::vec3 p = transform()->localPosition();
    transform()->SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max) {
    if (!ValidAnchors(min, max)) throw std::invalid_argument("anchors lie within 0..1, min not above max");
    // On the first anchoring the current size becomes the delta, so anchors at a single point keep
    // the size. Later calls leave the delta alone.
    if (!anchored()) sizeDelta_ = size_;
    anchorMin_ = min;
    anchorMax_ = max;
}

void RectTransform::LayOut(const Rect& parent) {
    if (!anchored()) return;
    glm::vec2 lo{parent.x + anchorMin().x * parent.width, parent.y + anchorMin().y * parent.height};
    glm::vec2 hi{parent.x + anchorMax().x * parent.width, parent.y + anchorMax().y * parent.height};
    // In an 800 by 600 parent at (0, 0), anchors (0, 0) to (1, 0) with delta (-20, 50), a centred
    // pivot and offset (0, 25) give size 780 by 50 and position (400, 25).
    glm::vec2 size = hi - lo + sizeDelta_;
    glm::vec2 at = lo + (hi - lo) * pivot_ + anchoredPosition_;
    // Written only on a change, so a still interface leaves cached world transforms alone.
    if (size != size_) SetSize(size);
    glm::vec3 p = transform()->localPosition();
    if (p.x != at.x || p.y != at.y) transform()->SetLocalPosition({at.x, at.y, p.z});
}

void RectTransform::CheckRead() {
    // Reading writes the fields directly, past SetSize. Clamping comes first because the size may
    // serve as the delta below.
    SetSize(size_);
    if (!anchorMin_ && !anchorMax_) return;
    // One anchor given alone stands for both, which pins the rectangle to a point.
    if (!anchorMin_) anchorMin_ = anchorMax_;
    if (!anchorMax_) anchorMax_ = anchorMin_;
    if (!ValidAnchors(*anchorMin_, *anchorMax_))
        throw JsonError(fmt::format("RectTransform on '{}': anchors lie within 0..1, anchorMin not above anchorMax",
                                    gameObject()->name()));
    sizeDelta_ = readSizeDelta_.value_or(size_);
}

Rect RectTransform::rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

// Each value is rounded on its own, halves away from zero: width 25 with a centred pivot has its
// left edge at -12.5, drawn at -13.
Rect RectTransform::PixelAdjustedRect() const {
    Rect r = rect();
    return {std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)};
}

}  // namespace cd
