#include "platform/ui/event_system.h"

#include <algorithm>
#include <exception>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace cd {
namespace {

Canvas* CanvasOn(const GameObject& go) {
    for (Canvas* c : go.GetComponents<Canvas>()) return c;
    return nullptr;
}

bool HasCanvasAbove(const GameObject& go) {
    for (const GameObject* o = go.parent(); o; o = o->parent())
        if (CanvasOn(*o)) return true;
    return false;
}

void CollectRoots(GameObject& go, std::vector<Canvas*>& roots) {
    if (go.destroyRequested()) return;
    if (Canvas* c = CanvasOn(go); c && !HasCanvasAbove(go)) {
        roots.push_back(c);
        return;  // what lies below is drawn with this canvas
    }
    for (auto& child : go.children()) CollectRoots(*child, roots);
}

void Draw(GameObject& go, std::vector<Graphic*>& out) {
    if (go.destroyRequested() || !go.activeInHierarchy()) return;
    for (Canvas* c : go.GetComponents<Canvas>())
        if (!c->enabled()) return;
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back(g);
    for (auto& child : go.children()) Draw(*child, out);
}

// The first component of T on the object or above it.
template <class T>
T* HandlerAbove(GameObject* go) {
    for (GameObject* o = go; o; o = o->parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace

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

std::vector<Graphic*> EventSystem::DrawOrder() {
    std::vector<Canvas*> roots;
    Engine& engine = Engine::Current();
    for (auto& scene : engine.scenes())
        for (auto& root : scene->roots()) CollectRoots(*root, roots);
    for (auto& root : engine.persistentScene()->roots()) CollectRoots(*root, roots);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    std::vector<Graphic*> out;
    for (Canvas* c : roots) Draw(*c->gameObject(), out);
    return out;
}

bool EventSystem::IsVisible(const Graphic& graphic, const std::vector<Graphic*>& order) {
    auto self = std::find(order.begin(), order.end(), &graphic);
    if (self == order.end()) return false;
    glm::vec2 centre = Centre(ScreenRect(*graphic.gameObject()));
    Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (!Contains(screen, centre)) return false;
    for (auto it = self + 1; it != order.end(); ++it) {
        auto* image = dynamic_cast<const Image*>(*it);
        if (image && image->color().a > 0.0f && Contains(ScreenRect(*image->gameObject()), centre)) return false;
    }
    return true;
}

Graphic* EventSystem::Raycast(glm::vec2 point) {
    std::vector<Graphic*> order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget() && Contains(ScreenRect(*(*it)->gameObject()), point)) return *it;
    return nullptr;
}

EventSystem::TapResult EventSystem::Tap(glm::vec2 point) {
    TapResult result;
    Graphic* hit = Raycast(point);
    if (!hit) return result;
    result.hit = hit->gameObject();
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
    Graphic* hit = Raycast(point);
    Slider* slider = hit ? HandlerAbove<Slider>(hit->gameObject()) : nullptr;
    if (!slider || !slider->isActiveAndEnabled()) return nullptr;
    Rect r = ScreenRect(*slider->gameObject());
    slider->SetNormalizedValue(r.width > 0.0f ? (point.x - r.x) / r.width : 0.0f);
    return slider;
}

DragArea* EventSystem::Drag(glm::vec2 from, glm::vec2 delta, int moves) {
    Graphic* hit = Raycast(from);
    DragArea* area = hit ? HandlerAbove<DragArea>(hit->gameObject()) : nullptr;
    if (!area || !area->BeginDrag()) return nullptr;
    moves = std::max(moves, 1);
    for (int i = 0; i < moves; ++i) area->Drag(delta / static_cast<float>(moves));
    area->EndDrag();
    return area;
}

}  // namespace cd
