#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <type_traits>

#include "platform/core/component.h"

namespace cd {

class JsonReader;

// A rectangle, in pixels, around the pivot.
struct Rect {
    float x = 0.0f;  // left edge
    float y = 0.0f;  // bottom edge
    float width = 0.0f;
    float height = 0.0f;
};

// The size of a user-interface object in pixels, and where its pivot sits inside it. Its position
// is the object's transform: world positions are screen pixels from the bottom-left corner (the
// canvas layout scales and places each root canvas so that they are), so placing an icon at
// (x, y) is transform()->SetPosition({x, y, 0}).
//
// Anchors are optional. Without them the position is the transform's, as placed. With anchorMin
// and anchorMax (fractions of the parent's rectangle, (0, 0) its bottom-left corner) the canvas
// layout places the rectangle every frame: along an axis where the two anchors differ the side
// stretches with the parent (its size is the anchors' span plus sizeDelta); the pivot sits at
// anchoredPosition from the point between the anchors that the pivot names. Without sizeDelta
// an anchored rectangle keeps width and height as its size delta.
class RectTransform : public Component {
public:
    ~RectTransform() override;

    float width() const { return size_.x; }
    float height() const { return size_.y; }
    const glm::vec2& size() const { return size_; }
    // Negative sides are taken as 0.
    void SetSize(const glm::vec2& size);
    // (0, 0) the bottom-left corner, (1, 1) the top-right; (0.5, 0.5) unless set.
    const glm::vec2& pivot() const { return pivot_; }
    void SetPivot(const glm::vec2& pivot) { pivot_ = pivot; }

    // Anchored: the offset from the anchors; otherwise the local position's x and y.
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& position);

    bool anchored() const { return anchorMin_.has_value(); }
    glm::vec2 anchorMin() const { return anchorMin_.value_or(glm::vec2(0.5f)); }
    glm::vec2 anchorMax() const { return anchorMax_.value_or(anchorMin()); }
    // Both corners in 0..1, min not above max on either axis; throws std::invalid_argument.
    void SetAnchors(const glm::vec2& min, const glm::vec2& max);
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const glm::vec2& delta) { sizeDelta_ = delta; }
    // Places an anchored rectangle inside the parent's rectangle (in the parent's local units);
    // nothing without anchors.
    void LayOut(const Rect& parent);

    // The rectangle relative to the pivot.
    Rect rect() const;
    // The same rounded to whole pixels, as it is drawn.
    Rect PixelAdjustedRect() const;

    template <class V>
    void Reflect(V& v) {
        v("width", size_.x);
        v("height", size_.y);
        v("pivot", pivot_);
        v("anchorMin", anchorMin_);
        v("anchorMax", anchorMax_);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", readSizeDelta_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead();

    glm::vec2 size_{100.0f, 100.0f};
    glm::vec2 pivot_{0.5f, 0.5f};
    std::optional<glm::vec2> anchorMin_;
    std::optional<glm::vec2> anchorMax_;
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    std::optional<glm::vec2> readSizeDelta_;
};

}  // namespace cd
