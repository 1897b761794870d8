#include "app/window/pointer.h"

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

namespace cd::app {
namespace {

// Pixels the pointer moves before a press becomes a drag.
constexpr float kDragStart = 6.0f;

template <class T>
T* HandlerAt(glm::vec2 screen) {
    Graphic* hit = EventSystem::Raycast(screen);
    for (GameObject* o = hit ? hit->gameObject() : nullptr; o; o = o->parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace

glm::vec2 Pointer::ToScreen(glm::vec2 window) { return {window.x, static_cast<float>(Screen::height()) - window.y}; }

void Pointer::Down(glm::vec2 window) {
    glm::vec2 at = ToScreen(window);
    down_ = true;
    from_ = last_ = at;
    dragging_ = false;
    fired_ = false;
    button_ = nullptr;
    if (Button* b = HandlerAt<Button>(at); b && b->IsInteractable()) {
        button_ = b;
        b->SetPressed(true);
    }
    slider_ = EventSystem::PressSlider(at);
    drag_ = HandlerAt<DragArea>(at);
}

void Pointer::Move(glm::vec2 window) {
    if (!down_) return;
    glm::vec2 at = ToScreen(window);
    glm::vec2 delta = at - last_;
    last_ = at;
    if (Slider* s = slider_.get()) {
        // Along the slider wherever the pointer is, as a thumb held on it would be.
        Rect r = EventSystem::ScreenRect(*s->gameObject());
        s->SetNormalizedValue(r.width > 0.0f ? (at.x - r.x) / r.width : 0.0f);
        return;
    }
    DragArea* area = drag_.get();
    if (!area) return;
    if (!dragging_ && glm::length(at - from_) >= kDragStart) {
        dragging_ = area->BeginDrag();
        delta = at - from_;
        // A press that became a drag is no tap.
        if (Button* b = button_.get(); dragging_ && b) b->SetPressed(false);
        if (dragging_) button_ = nullptr;
    }
    if (dragging_) area->Drag(delta);
}

void Pointer::Up(glm::vec2 window) {
    if (!down_) return;
    Move(window);
    glm::vec2 at = ToScreen(window);
    down_ = false;
    if (DragArea* area = drag_.get(); area && dragging_) area->EndDrag();
    dragging_ = false;
    drag_ = nullptr;
    slider_ = nullptr;
    Button* b = button_.get();
    button_ = nullptr;
    if (!b) return;
    b->SetPressed(false);
    // Lifted over the button it pressed: the same tap a scripted player makes there.
    if (HandlerAt<Button>(at) == b) fired_ = EventSystem::Tap(at).clicked;
}

}  // namespace cd::app
