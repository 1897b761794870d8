#include "platform/ui/button.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace cd {

CD_REGISTER_COMPONENT(Button);

// Out of line, so that any use of the type links this file and with it the registration.
Button::~Button() = default;

Image* Button::image() const {
    if (Image* i = image_.get()) return i;
    return GetComponent<Image>();
}

bool Button::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled() || Canvas::HiddenAt(gameObject())) return false;
    // A tap lands on what is drawn: a button whose picture is hidden cannot be pressed.
    Image* picture = image();
    return !picture || picture->isShown();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace cd
