/*
 * Decides whether a graphic is drawn: its own state first, then the canvases above it.
 */
#include "platform/ui/graphic.h"

#include "platform/ui/canvas.h"

namespace cd {

Graphic::~Graphic() = default;

bool Graphic::isShown() const { return isActiveAndEnabled() && !Canvas::HiddenAt(gameObject()); }

}  // namespace cd
