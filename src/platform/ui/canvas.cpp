#include "platform/ui/canvas.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_layout.h"

namespace cd {

CD_REGISTER_COMPONENT(Canvas);

// Out of line, so that any use of the type links this file and with it the registration.
Canvas::~Canvas() = default;

bool Canvas::HiddenAt(const GameObject* go) {
    for (const GameObject* o = go; o; o = o->parent())
        for (Canvas* c : o->GetComponents<Canvas>())
            if (!c->enabled()) return true;
    return false;
}

void Canvas::Awake() { CanvasLayout::Register(*this); }

bool Canvas::isShown() const { return isActiveAndEnabled() && !HiddenAt(gameObject()); }

}  // namespace cd
