/*
 * Finds what the interface shows at a screen point and turns pointer input into taps, slider
 * changes and drags. Widgets builds the draw order, back to front, from the canvases of the loaded
 * scenes; Raycast reads it from the front, and the handler is then looked up from the hit object
 * upwards. PointerDown, PointerMove and PointerUp share a table of held pointers keyed by id, and
 * a move or lift for an id that is not down is ignored. Positions are compared as screen pixels,
 * so the canvas layout must have run first.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <exception>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/page_scroll_view.h"
#include "platform/ui/slider.h"

namespace cd {
namespace {

bool HasCanvasAbove(const GameObject& go) {
    for (const GameObject* o = go.parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}

// Going down from a scene root, the first canvas on a branch ends the search there, so nested
// canvases are not listed and are reached later by Draw.
void CollectRoots(GameObject& go, std::vector<Canvas*>& roots) {
    if (go.destroyRequested()) return;
    if (Canvas* c = go.GetComponent<Canvas>(); c && !HasCanvasAbove(go)) {
        roots.push_back(c);
        return;  // what lies below is drawn with this canvas
    }
    for (auto& child : go.children()) CollectRoots(*child, roots);
}

// No value means unclipped. Rectangles that do not overlap give a zero size, not a negative one: x
// ranges 0 to 10 and 20 to 30 give x 20 and width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// An object's own widgets are added before its children's, so children land on top. A disabled
// canvas or inactive object cuts off its whole branch.
void Draw(GameObject& go, std::optional<Rect> clip, std::vector<EventSystem::Widget>& out) {
    if (go.destroyRequested() || !go.activeInHierarchy()) return;
    for (Canvas* c : go.GetComponents<Canvas>())
        if (!c->enabled()) return;
    for (auto& c : go.components())
        if ((dynamic_cast<Graphic*>(c.get()) || dynamic_cast<Slider*>(c.get())) && c->isActiveAndEnabled())
            out.push_back({c.get(), clip});
    // Narrowed only after the object's own widgets were added, so the view clips its descendants
    // but not its own picture. Nested views intersect.
    if (auto* view = go.GetComponent<PageScrollView>(); view && view->isActiveAndEnabled())
        clip = Intersect(clip, EventSystem::ScreenRect(go));
    for (auto& child : go.children()) Draw(*child, clip, out);
}

// The first component of T on the object or above it.
template <class T>
T* HandlerAbove(GameObject* go) {
    for (GameObject* o = go; o; o = o->parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

// The handler a pointer at the point reaches: on what it hits, or above that.
template <class T>
T* HandlerAt(glm::vec2 point) {
    Graphic* hit = EventSystem::Raycast(point);
    return hit ? HandlerAbove<T>(hit->gameObject()) : nullptr;
}

// Sets the slider from where the point lies along it, as a thumb held on it would.
void SlideTo(Slider& slider, glm::vec2 point) {
    // The fraction is measured from the left edge: for a slider at x 100 and 200 wide, a point at
    // 150 gives 0.25. A slider without width gets 0, which avoids the division.
    Rect r = EventSystem::ScreenRect(*slider.gameObject());
    slider.SetNormalizedValue(r.width > 0.0f ? (point.x - r.x) / r.width : 0.0f);
}

// Pixels a pointer moves before a press becomes a drag.
constexpr float kDragStart = 6.0f;

}  // namespace

// One pointer that is down.
struct EventSystem::Held {
    // The references can turn null while the pointer is down, if the object is destroyed, so they
    // are tested at each use. The point where the press began is kept for the drag threshold, the
    // last point for movement.
    glm::vec2 from{0.0f}, last{0.0f};
    Ref<Button> button;  // what it pressed
    bool over = false;   // and is over now, holding it
    Ref<Slider> slider;
    Ref<DragArea> drag;
    bool dragging = false;
};

std::map<EventSystem::PointerId, EventSystem::Held>& EventSystem::Pointers() {
    static AppStatic<std::map<PointerId, Held>> pointers;
    return pointers.get();
}

// Uses the nearest RectTransform at or above the object, and the whole screen when there is none.
Rect EventSystem::ScreenRect(const GameObject& go) {
    for (const GameObject* o = &go; o; o = o->parent()) {
        const RectTransform* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        glm::vec3 at = o->transform()->position();
        glm::vec3 scale = o->transform()->lossyScale();
        Rect r = rt->rect();
        return {at.x + r.x * scale.x, at.y + r.y * scale.y, r.width * scale.x, r.height * scale.y};
    }
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

std::vector<EventSystem::Widget> EventSystem::Widgets() {
    std::vector<Canvas*> roots;
    Engine& engine = Engine::Current();
    for (auto& scene : engine.scenes())
        for (auto& root : scene->roots()) CollectRoots(*root, roots);
    for (auto& root : engine.persistentScene()->roots()) CollectRoots(*root, roots);
    // The sort must be stable: canvases of equal sortingOrder keep the order they were gathered
    // in, with those of the persistent scene last.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    std::vector<Widget> out;
    for (Canvas* c : roots) Draw(*c->gameObject(), std::nullopt, out);
    return out;
}

std::vector<Graphic*> EventSystem::DrawOrder() {
    std::vector<Graphic*> out;
    for (const Widget& w : Widgets())
        if (auto* g = dynamic_cast<Graphic*>(w.widget)) out.push_back(g);
    return out;
}

// Judged by the centre point alone: it must be on the screen and under no later image whose alpha
// is above zero. The caller passes the order, so one DrawOrder result can serve many checks.
bool EventSystem::IsVisible(const Graphic& graphic, const std::vector<Graphic*>& order) {
    auto self = std::find(order.begin(), order.end(), &graphic);
    if (self == order.end()) return false;
    Rect rect = ScreenRect(*graphic.gameObject());
    // Shrunk to nothing (a page a scroll effect scaled away), it is not seen.
    if (rect.width <= 0.0f || rect.height <= 0.0f) return false;
    glm::vec2 centre = Centre(rect);
    Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (!Contains(screen, centre)) return false;
    for (auto it = self + 1; it != order.end(); ++it) {
        auto* image = dynamic_cast<const Image*>(*it);
        if (image && image->color().a > 0.0f && Contains(ScreenRect(*image->gameObject()), centre)) return false;
    }
    return true;
}

// Searches from the last drawn to the first, so the topmost raycast target wins and blocks what is
// under it, even if it has no handler.
Graphic* EventSystem::Raycast(glm::vec2 point) {
    std::vector<Widget> order = Widgets();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->widget);
        if (g && g->raycastTarget() && (!it->clip || Contains(*it->clip, point)) &&
            Contains(ScreenRect(*g->gameObject()), point))
            return g;
    }
    return nullptr;
}

EventSystem::TapResult EventSystem::Tap(glm::vec2 point) {
    TapResult result;
    Graphic* hit = Raycast(point);
    if (!hit) return result;
    result.hit = hit->gameObject();
    // The hit is often a label or picture inside the button, so the button is looked for upwards
    // from it.
    result.button = HandlerAbove<Button>(result.hit);
    if (!result.button) return result;
    try {
        result.clicked = result.button->Click();
    } catch (const std::exception& e) {
        // A tap is a callback boundary like any other: the game goes on with the next frame.
        result.clicked = true;
        Log::Errorf("Button on '{}': {}", result.button->gameObject()->Path(), e.what());
    }
    return result;
}

Slider* EventSystem::PressSlider(glm::vec2 point) {
    Slider* slider = HandlerAt<Slider>(point);
    if (!slider || !slider->isActiveAndEnabled()) return nullptr;
    SlideTo(*slider, point);
    return slider;
}

// A whole gesture in one call, without the pointer table or the drag threshold. A delta of (30, 0)
// in 3 moves sends (10, 0) three times; a count below 1 is raised to 1 before it divides.
DragArea* EventSystem::Drag(glm::vec2 from, glm::vec2 delta, int moves) {
    DragArea* area = HandlerAt<DragArea>(from);
    if (!area || !area->BeginDrag()) return nullptr;
    moves = std::max(moves, 1);
    for (int i = 0; i < moves; ++i) area->Drag(delta / static_cast<float>(moves));
    area->EndDrag();
    return area;
}

Button* EventSystem::ButtonAt(glm::vec2 point) { return HandlerAt<Button>(point); }

DragArea* EventSystem::DragAreaAt(glm::vec2 point) { return HandlerAt<DragArea>(point); }

// The button's count changes only when this pointer's flag flips, so one pointer adds at most 1
// and later takes back just that. Two fingers on a button make 2, and it stays pressed until both
// have left.
void EventSystem::Hold(Button* button, bool& over, bool now) {
    if (!button || over == now) return;
    over = now;
    button->holds_ += now ? 1 : -1;
}

void EventSystem::LetGo(Held& h) {
    Hold(h.button.get(), h.over, false);
    if (DragArea* area = h.drag.get(); area && h.dragging) area->EndDrag();
    h.dragging = false;
}

void EventSystem::PointerDown(PointerId pointer, glm::vec2 point) {
    auto& pointers = Pointers();
    // A second press with the same id first releases the old one; otherwise its hold would stay in
    // the button's count and its drag would never end.
    if (pointers.count(pointer)) {
        LetGo(pointers[pointer]);
        pointers.erase(pointer);
    }
    Held& h = pointers[pointer];
    h.from = h.last = point;
    Button* b = ButtonAt(point);
    // A button that cannot take a tap at the press is not remembered, so enabling it under the
    // finger does not make the lift a tap.
    if (b && b->IsInteractable()) {
        h.button = b;
        Hold(b, h.over, true);
    }
    h.slider = PressSlider(point);
    h.drag = DragAreaAt(point);
}

// A slider takes the movement first, then a drag area, and only what neither takes updates the
// button's hold.
void EventSystem::PointerMove(PointerId pointer, glm::vec2 point) {
    auto it = Pointers().find(pointer);
    if (it == Pointers().end()) return;
    Held& h = it->second;
    glm::vec2 delta = point - h.last;
    h.last = point;
    if (Slider* s = h.slider.get()) {
        // Along the slider wherever the pointer is.
        SlideTo(*s, point);
        return;
    }
    if (DragArea* area = h.drag.get()) {
        // Shorter movement is withheld, then delivered whole when the drag begins: after moves of
        // 3 and 4 pixels the same way, the first delta is 7. If BeginDrag refuses, the button
        // stays held and the next move tries again.
        if (!h.dragging && glm::length(point - h.from) >= kDragStart) {
            h.dragging = area->BeginDrag();
            delta = point - h.from;
            if (h.dragging) {
                // A press that became a drag is no tap.
                Hold(h.button.get(), h.over, false);
                h.button = nullptr;
            }
        }
        if (h.dragging) {
            area->Drag(delta);
            return;
        }
    }
    // Held while over what it pressed: sliding off lets go, sliding back presses again.
    if (Button* b = h.button.get()) Hold(b, h.over, ButtonAt(point) == b);
}

EventSystem::TapResult EventSystem::PointerUp(PointerId pointer, glm::vec2 point) {
    if (!IsPointerDown(pointer)) return {};
    // The lift point counts as a last move, so a drag receives its final delta and the hold is
    // current before deciding on a tap.
    PointerMove(pointer, point);
    Held h = Pointers()[pointer];
    // Removed before LetGo and Tap raise events, so listeners find this pointer up and its hold on
    // the button released.
    Pointers().erase(pointer);
    Button* b = h.button.get();
    bool over = h.over;
    LetGo(h);
    // Lifted over the button it pressed: the same tap a scripted player makes there.
    if (b && over && ButtonAt(point) == b) return Tap(point);
    return {};
}

// Ends holds and drags without tapping. The table is emptied first, so listeners to the end of a
// drag see no pointer down.
void EventSystem::CancelPointers() {
    auto pointers = std::move(Pointers());
    Pointers().clear();
    for (auto& [id, h] : pointers) LetGo(h);
}

bool EventSystem::IsPointerDown(PointerId pointer) { return Pointers().count(pointer) > 0; }

// Null while the pointer has slid off, although the button is still remembered for when it slides
// back.
Button* EventSystem::HeldButton(PointerId pointer) {
    auto it = Pointers().find(pointer);
    return it != Pointers().end() && it->second.over ? it->second.button.get() : nullptr;
}

}  // namespace cd
