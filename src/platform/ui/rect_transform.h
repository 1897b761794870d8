#pragma once

#include <glm/glm.hpp>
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
// is the object's transform: on a screen canvas, whose root stays at the origin, world positions
// are screen pixels from the bottom-left corner, so placing an icon at (x, y) is
// transform()->SetPosition({x, y, 0}).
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

    // The local position's x and y.
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& position);

    // The rectangle relative to the pivot.
    Rect rect() const;
    // The same rounded to whole pixels, as it is drawn.
    Rect PixelAdjustedRect() const;

    template <class V>
    void Reflect(V& v) {
        v("width", size_.x);
        v("height", size_.y);
        v("pivot", pivot_);
        if constexpr (std::is_same_v<V, JsonReader>) SetSize(size_);
    }

private:
    glm::vec2 size_{100.0f, 100.0f};
    glm::vec2 pivot_{0.5f, 0.5f};
};

}  // namespace cd
