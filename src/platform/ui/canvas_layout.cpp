/*
 * Turns the current screen size into scales, positions and rectangles for the interface. Register
 * records a canvas with the position its scene gave it, adds the late pass once an engine is
 * current, and lays the tree out at once; the pass then repeats the work for the roots still
 * alive. Both ways end in LayOutRoot, which writes the fit to the root and lets LayOutBelow hand
 * rectangles down. The recorded position is taken before the first layout, because layout moves
 * the canvas.
 */
#include "platform/ui/canvas_layout.h"

#include <vector>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"

namespace cd {
namespace {

// Every canvas that has awoken in this run; the late pass lays out the roots among them.
struct Registry {
    struct Entry {
        Ref<Canvas> canvas;
        glm::vec3 placed;  // where the scene put it: kept on the reference screen, scaled on others
    };
    std::vector<Entry> canvases;
    // Zero means the late pass is not added yet, so Register adds it at most once per registry.
    uint64_t systemId = 0;
};
AppStatic<Registry> g_registry;

// The parent's rectangle seen from the child: its own, or for an object without a RectTransform
// the one it sits in, moved and scaled into its local units.
Rect Inner(const GameObject& go, const Rect& outer) {
    if (const auto* rt = go.GetComponent<RectTransform>()) return rt->rect();
    glm::vec3 p = go.transform()->localPosition();
    glm::vec3 s = go.transform()->localScale();
    // A zero scale counts as 1 to avoid dividing by zero. With x 100 and width 400 outside, a
    // child at 50 with scale 2 sees x 25 and width 200.
    float sx = s.x != 0.0f ? s.x : 1.0f, sy = s.y != 0.0f ? s.y : 1.0f;
    return {(outer.x - p.x) / sx, (outer.y - p.y) / sy, outer.width / sx, outer.height / sy};
}

// Parents go before children, since Inner reads the rectangle that LayOut has just given the
// parent.
void LayOutBelow(GameObject& go, const Rect& rect) {
    for (auto& child : go.children()) {
        if (child->destroyRequested()) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) rt->LayOut(rect);
        LayOutBelow(*child, Inner(*child, rect));
    }
}

void LayOutRoot(Canvas& root, const glm::vec3& placed) {
    GameObject& go = *root.gameObject();
    CanvasLayout::Fit fit = CanvasLayout::FitOf(root);
    Transform* t = go.transform();
    // The parent's world scale is divided out, so the root ends up at fit.scale in pixels whatever
    // it hangs under.
    glm::vec3 parentScale = t->parent() ? t->parent()->lossyScale() : glm::vec3(1.0f);
    glm::vec3 scale{fit.scale / (parentScale.x != 0.0f ? parentScale.x : 1.0f),
                    fit.scale / (parentScale.y != 0.0f ? parentScale.y : 1.0f), t->localScale().z};
    // Written only on a change, so a still interface leaves cached world transforms alone.
    if (t->localScale() != scale) t->SetLocalScale(scale);
    glm::vec3 at = t->position();
    glm::vec2 to = fit.origin + glm::vec2(placed.x, placed.y) * fit.scale;
    if (at.x != to.x || at.y != to.y) t->SetPosition({to.x, to.y, at.z});
    if (auto* rt = go.GetComponent<RectTransform>()) {
        glm::vec2 size{fit.area.width, fit.area.height};
        // The pivot is the fraction of the size at which the canvas's (0, 0) lies. A 2400 x 1080
        // screen with the default scaler has scale 1 and origin x 240, so area.x is -240 and the
        // pivot is 0.1, 0.
        glm::vec2 pivot{-fit.area.x / fit.area.width, -fit.area.y / fit.area.height};
        if (rt->size() != size) rt->SetSize(size);
        if (rt->pivot() != pivot) rt->SetPivot(pivot);
    }
    LayOutBelow(go, fit.area);
}

}  // namespace

Canvas* CanvasLayout::RootCanvasOf(const GameObject& go) {
    Canvas* root = nullptr;
    for (const GameObject* o = &go; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

CanvasLayout::Fit CanvasLayout::FitOf(const Canvas& root) {
    const CanvasScaler* scaler = root.GetComponent<CanvasScaler>();
    glm::vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Fit fit;
    fit.scale = CanvasScaler::ScaleFor(scaler, screen);
    // Written as a negation so that NaN falls back to 1 along with zero and negatives; the scale
    // is a divisor below.
    if (!(fit.scale > 0.0f)) fit.scale = 1.0f;
    fit.origin = CanvasScaler::OriginFor(scaler, screen);
    fit.area = {-fit.origin.x / fit.scale, -fit.origin.y / fit.scale, screen.x / fit.scale, screen.y / fit.scale};
    return fit;
}

void CanvasLayout::Apply() {
    auto& list = g_registry->canvases;
    std::erase_if(list, [](const Registry::Entry& e) { return !e.canvas; });
    // A copy is walked, so a canvas that registers during the pass cannot invalidate the loop.
    auto snapshot = list;
    for (auto& e : snapshot) {
        Canvas* c = e.canvas.get();
        if (c && !c->destroyRequested() && !c->gameObject()->destroyRequested() && RootCanvasOf(*c->gameObject()) == c)
            LayOutRoot(*c, e.placed);
    }
}

// Does nothing while the root itself has not registered; the root's own Register then lays out the
// whole tree.
void CanvasLayout::Apply(const Canvas& canvas) {
    Canvas* root = RootCanvasOf(*canvas.gameObject());
    if (!root) return;
    for (auto& e : g_registry->canvases)
        if (e.canvas.get() == root) return LayOutRoot(*root, e.placed);
}

void CanvasLayout::Register(Canvas& canvas) {
    Registry& r = g_registry.get();
    Engine* engine = Engine::TryCurrent();
    if (engine && r.systemId == 0) r.systemId = engine->AddSystem(SystemSlot::Late, [] { Apply(); });
    r.canvases.push_back({Ref<Canvas>(&canvas), canvas.transform()->position()});
    Apply(canvas);
}

}  // namespace cd
