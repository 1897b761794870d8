/*
 * Scales the pager's pages by their distance from a centre object, at Start and again whenever the
 * scroll position changes.
 */
#include "ui/windows/tuning/scroll_effects.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace UI::Windows::Tuning {

CD_REGISTER_COMPONENT(ScrollEffects);

void ScrollEffects::Awake() {
    pageScroller = GetComponent<cd::PageScrollView>();
    if (pageScroller) pageScroller->onScrollPositionChanged.Subscribe(this, [this](float p) { UpdateEffects(p); });
}

void ScrollEffects::Start() {
    if (pageScroller) UpdateEffects(pageScroller->scrollPosition());
}

// The position argument is unused, as distances are measured between the objects themselves.
void ScrollEffects::UpdateEffects(float) {
    if (!pageScroller || !center || !reference) return;
    std::vector<cd::GameObject*> pages = pageScroller->pages();
    if (distances.size() != pages.size()) distances.assign(pages.size(), 0.0f);
    for (size_t p = 0; p < pages.size(); ++p) {
        float h = reference->height();
        float d = glm::distance(center->transform()->position(), pages[p]->transform()->position());
        maxDist = h / 2.0f;
        // Falls off linearly: with a reference height of 400, maxDist is 200, so a page 50 away
        // gets 0.75 and one 200 or more away gets 0. A height of 0 gives scale 0 and avoids the
        // division.
        float scale = maxDist > 0.0f ? std::clamp(1.0f - d / maxDist, 0.0f, 1.0f) : 0.0f;
        distances[p] = d;
        tarScale = scale;
        pages[p]->transform()->SetLocalScale({scale, scale, scale});
    }
}

}  // namespace UI::Windows::Tuning
