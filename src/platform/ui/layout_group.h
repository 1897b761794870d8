#pragma once

#include "platform/core/component.h"

namespace cd {

// Lays out the active children that have a RectTransform one after another in sibling order,
// `spacing` pixels apart, the whole row (or column) centred on the group's own position: a strip
// of thumbnails, a list of rows. A child's position across the line is left as it is. It lays out
// when enabled and late in every frame, so children added, moved or shown during a frame stand in
// place before it is drawn.
class LayoutGroup : public Component {
public:
    float spacing = 0.0f;

    void OnEnable() override { Layout(); }
    void LateUpdate() override { Layout(); }
    void Layout();

    template <class V>
    void Reflect(V& v) {
        v("spacing", spacing);
    }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

// Left to right.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

// Top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

}  // namespace cd
