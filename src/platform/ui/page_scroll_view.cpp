/*
 * Keeps a scroll position from 0 to 1 and turns it into local positions of the content and its
 * pages. Moves by code and the end of a drag both finish in RestOn, which settles on a page and
 * raises the events. A drag in progress changes the position but not page_, which stays the last
 * page rested on. The pages are gathered afresh on each call, so children may come and go between
 * calls.
 */
#include "platform/ui/page_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/rect_transform.h"

namespace cd {

CD_REGISTER_COMPONENT(PageScrollView);

// Out of line, so that any use of the type links this file and with it the registration.
PageScrollView::~PageScrollView() = default;

// Keeps the current position and page for the new content and raises no event.
void PageScrollView::SetContent(GameObject* content) {
    content_ = content;
    Layout();
}

std::vector<GameObject*> PageScrollView::pages() const {
    std::vector<GameObject*> out;
    if (GameObject* c = content_.get())
        for (auto& child : c->children())
            if (child->activeSelf() && !child->destroyRequested()) out.push_back(child.get());
    return out;
}

int PageScrollView::pageCount() const { return static_cast<int>(pages().size()); }

// page_ can lie past the end after pages were removed, so it is clamped on reading. The inner max
// keeps the upper bound at 0 without pages, as std::clamp needs bounds in order.
int PageScrollView::currentPage() const { return std::clamp(page_, 0, std::max(pageCount() - 1, 0)); }

float PageScrollView::pageHeight() const {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->height() : 0.0f;
}

void PageScrollView::GoToPage(int page) {
    // Ends a running drag: its further moves and its end are then ignored, so they cannot undo
    // this move.
    dragging_ = false;
    RestOn(std::clamp(page, 0, std::max(pageCount() - 1, 0)));
}

void PageScrollView::SetScrollPosition(float position) {
    dragging_ = false;
    int n = pageCount();
    // std::clamp lets a NaN through, and lround has no defined result for one, so it counts as the
    // first page.
    float p = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    // With 4 pages, 0.5 gives 1.5, which rounds to page 2, and the view rests at 2/3.
    RestOn(n > 1 ? static_cast<int>(std::lround(p * static_cast<float>(n - 1))) : 0);
}

void PageScrollView::RestOn(int page) {
    int n = pageCount();
    float position = n > 1 ? static_cast<float>(page) / static_cast<float>(n - 1) : 0.0f;
    bool moved = position != position_;
    bool turned = page != page_;
    position_ = position;
    page_ = page;
    // Set even when nothing changed, so GoToPage(0) before Start still overrides the start page.
    moved_ = true;
    Layout();
    // Both comparisons were made before the fields changed, and listeners run last, so they see
    // the new page and layout.
    if (moved) onScrollPositionChanged.Invoke(position_);
    if (turned) onPageChanged.Invoke(page_);
}

void PageScrollView::Layout() {
    GameObject* c = content_.get();
    float h = pageHeight();
    if (!c || h <= 0.0f) return;
    auto list = pages();
    for (size_t i = 0; i < list.size(); ++i) {
        glm::vec3 p = list[i]->transform()->localPosition();
        list[i]->transform()->SetLocalPosition({p.x, -static_cast<float>(i) * h, p.z});
    }
    float span = static_cast<float>(std::max<int>(static_cast<int>(list.size()) - 1, 0)) * h;
    glm::vec3 cp = c->transform()->localPosition();
    // With 3 pages of height 600, position 0.5 raises the content by 600, which brings the page at
    // -600 level with the view.
    c->transform()->SetLocalPosition({cp.x, position_ * span, cp.z});
}

void PageScrollView::OnEnable() {
    if (auto* area = GetComponent<DragArea>()) {
        listening_ = area;
        area->onBeginDrag.Subscribe(this, [this] { BeginDrag(); });
        area->onDrag.Subscribe(this, [this](glm::vec2 d) { Drag(d.y); });
        area->onEndDrag.Subscribe(this, [this] { EndDrag(); });
    }
}

void PageScrollView::OnDisable() {
    // Unsubscribes from the area remembered in OnEnable rather than looking one up again.
    if (DragArea* area = listening_.get()) {
        area->onBeginDrag.Unsubscribe(this);
        area->onDrag.Unsubscribe(this);
        area->onEndDrag.Unsubscribe(this);
    }
    listening_ = nullptr;
    // A drag cut off halfway still has to come to rest on a page.
    if (dragging_) EndDrag();
}

void PageScrollView::Start() {
    // A move made by code before the first frame wins over the scene's start page.
    if (moved_) return Layout();
    int n = pageCount();
    // The opening page is set directly, not through RestOn, so no event is raised for it.
    page_ = std::clamp(startPage_, 0, std::max(n - 1, 0));
    position_ = n > 1 ? static_cast<float>(page_) / static_cast<float>(n - 1) : 0.0f;
    Layout();
}

void PageScrollView::BeginDrag() { dragging_ = true; }

void PageScrollView::Drag(float deltaY) {
    if (!dragging_) return;
    int n = pageCount();
    float span = static_cast<float>(n - 1) * pageHeight();
    // Fewer than two pages, or a view without height, leave nothing to scroll and no span to
    // divide by.
    if (n < 2 || span <= 0.0f) return;
    // Dividing by the span makes the content move as far as the drag: 300 over a span of 1200 adds
    // 0.25, which Layout turns back into 300.
    float p = std::clamp(position_ + deltaY / span, 0.0f, 1.0f);
    if (p == position_) return;
    position_ = p;
    Layout();
    onScrollPositionChanged.Invoke(position_);
}

void PageScrollView::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    int n = pageCount();
    RestOn(n > 1 ? static_cast<int>(std::lround(position_ * static_cast<float>(n - 1))) : 0);
}

}  // namespace cd
