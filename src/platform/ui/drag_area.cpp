#include "platform/ui/drag_area.h"

#include "platform/core/component_registry.h"
#include "platform/ui/canvas.h"

namespace cd {

CD_REGISTER_COMPONENT(DragArea);

// Out of line, so that any use of the type links this file and with it the registration.
DragArea::~DragArea() = default;

bool DragArea::Accepts() const { return isActiveAndEnabled() && !Canvas::HiddenAt(gameObject()); }

bool DragArea::BeginDrag() {
    if (dragging_ || !Accepts()) return false;
    dragging_ = true;
    onBeginDrag.Invoke();
    return true;
}

bool DragArea::Drag(const glm::vec2& deltaPixels) {
    if (!dragging_ || !Accepts()) return false;
    onDrag.Invoke(deltaPixels);
    return true;
}

bool DragArea::EndDrag() {
    if (!dragging_) return false;
    dragging_ = false;
    onEndDrag.Invoke();
    return true;
}

void DragArea::OnDisable() { EndDrag(); }

}  // namespace cd
