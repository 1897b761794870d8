#include "app/window/pointer.h"

#include <algorithm>
#include <exception>

#include "app/window/interface_view.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/slider.h"

namespace cd::app {
namespace {

// Pixels the pointer moves before a press becomes a drag.
constexpr float kDragStart = 6.0f;

template <class T>
T* HandlerAbove(GameObject* go) {
    for (GameObject* o = go; o; o = o->parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

bool Inside(const SDL_FRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

GameObject* Pointer::HitAt(glm::vec2 window) {
    auto order = InterfaceView::DrawOrder();
    SDL_FPoint p{window.x, window.y};
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (it->clip) {
            SDL_Point ip{static_cast<int>(p.x), static_cast<int>(p.y)};
            if (!SDL_PointInRect(&ip, &*it->clip)) continue;
        }
        GameObject* go = it->widget->gameObject();
        if (Inside(InterfaceView::WindowRect(*go), window)) return go;
    }
    return nullptr;
}

void Pointer::Down(glm::vec2 window) {
    down_ = true;
    from_ = last_ = window;
    dragging_ = false;
    fired_ = false;
    GameObject* hit = HitAt(window);
    if (!hit) return;
    // The nearest handler above the hit object takes the press.
    for (GameObject* o = hit; o; o = o->parent()) {
        if (Button* b = o->GetComponent<Button>()) {
            if (b->IsInteractable()) {
                button_ = b;
                b->SetPressed(true);
            }
            break;
        }
        if (Slider* s = o->GetComponent<Slider>()) {
            if (s->isActiveAndEnabled()) {
                slider_ = s;
                SlideTo(window);
            }
            break;
        }
        if (o->GetComponent<DragArea>()) break;
    }
    drag_ = HandlerAbove<DragArea>(hit);
}

void Pointer::SlideTo(glm::vec2 window) {
    Slider* s = slider_.get();
    if (!s) return;
    SDL_FRect r = InterfaceView::WindowRect(*s->gameObject());
    s->SetNormalizedValue(r.w > 0.0f ? (window.x - r.x) / r.w : 0.0f);
}

void Pointer::Move(glm::vec2 window) {
    if (!down_) return;
    glm::vec2 delta = window - last_;
    last_ = window;
    if (slider_) return SlideTo(window);
    DragArea* area = drag_.get();
    if (!area) return;
    if (!dragging_ && glm::length(window - from_) >= kDragStart) {
        dragging_ = area->BeginDrag();
        // A press that becomes a drag is no tap.
        if (Button* b = button_.get()) b->SetPressed(false);
        button_ = nullptr;
        delta = window - from_;
    }
    // Window y runs down; the interface's runs up.
    if (dragging_) area->Drag({delta.x, -delta.y});
}

void Pointer::Up(glm::vec2 window) {
    if (!down_) return;
    Move(window);
    down_ = false;
    if (DragArea* area = drag_.get(); area && dragging_) area->EndDrag();
    dragging_ = false;
    drag_ = nullptr;
    slider_ = nullptr;
    Button* b = button_.get();
    button_ = nullptr;
    if (!b) return;
    b->SetPressed(false);
    GameObject* hit = HitAt(window);
    if (!hit || HandlerAbove<Button>(hit) != b) return;
    try {
        fired_ = b->Click();
    } catch (const std::exception& e) {
        // A tap is a callback boundary like any other: the game goes on with the next frame.
        Log::Errorf("Button on '{}': {}", b->gameObject()->Path(), e.what());
    }
}

bool Pointer::Tap(glm::vec2 window) {
    Down(window);
    Up(window);
    return fired_;
}

}  // namespace cd::app
