/*
 * Places a group's children in two passes: the first measures the whole line, the second walks an
 * edge along it, so the line can be centred before a child moves.
 */
#include "platform/ui/layout_group.h"

#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace cd {

CD_REGISTER_COMPONENT(HorizontalLayoutGroup);
CD_REGISTER_COMPONENT(VerticalLayoutGroup);

void LayoutGroup::Layout() {
    std::vector<RectTransform*> items;
    float total = 0.0f;
    for (auto& child : gameObject()->children()) {
        if (!child->activeSelf() || child->destroyRequested()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        // The gap is counted before every item but the first: widths 100 and 50 with spacing 10
        // total 160, so the row starts at -80.
        total += (items.empty() ? 0.0f : spacing) + (vertical_ ? rect->height() : rect->width());
        items.push_back(rect);
    }
    // x grows to the right and y upwards: a row starts at its left end, a column at its top.
    float edge = vertical_ ? total * 0.5f : -total * 0.5f;
    for (RectTransform* rect : items) {
        glm::vec2 at = rect->anchoredPosition();
        if (vertical_) {
            at.y = edge - rect->height() * (1.0f - rect->pivot().y);
            edge -= rect->height() + spacing;
        } else {
            // With centred pivots those two stand at -30 and 55; the edge goes from -80 to 30 in
            // between.
            at.x = edge + rect->width() * rect->pivot().x;
            edge += rect->width() + spacing;
        }
        rect->SetAnchoredPosition(at);
    }
}

}  // namespace cd
