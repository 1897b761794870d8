#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/page_scroll_view.h"
#include "platform/ui/rect_transform.h"

namespace UI::Windows::Tuning {

// Shrinks the level pages by their distance from the middle of the pager: the page at the centre
// is full size, one half a view away or further is gone.
class ScrollEffects : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::GameObject> center;
    cd::Ref<cd::RectTransform> reference;

    cd::Ref<cd::PageScrollView> pageScroller;
    std::vector<float> distances;
    float maxDist = 0.0f;
    float tarScale = 0.0f;

    void UpdateEffects(float position);

    void Awake() override;
    // Before the first frame the pager has laid its pages out; they are scaled from the start.
    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("center", center);
        v("reference", reference);
    }
};

}  // namespace UI::Windows::Tuning
