#include "platform/ui/button.h"

#include <stdexcept>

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

void ButtonCall::OnAfterDeserialize() const {
    if (!ComponentRegistry::FindAction(call))
        throw JsonError("onClick: no operation '" + call + "' is registered for buttons (Type.Method)");
}

void ButtonCall::Invoke(const GameObject& button) const {
    GameObject* go = target.get();
    if (!go) return;  // the target is gone: nothing to call, as with a listener whose owner died
    const ComponentAction* action = ComponentRegistry::FindAction(call);
    for (auto& c : go->components())
        if (!c->destroyRequested() && action && action->accepts(*c)) {
            action->invoke(*c);
            return;
        }
    throw std::runtime_error("button '" + button.name() + "': '" + go->name() + "' has no component for " + call);
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    bool answered = !calls_.empty() || !onClick.Empty();
    for (const ButtonCall& c : calls_) c.Invoke(*gameObject());
    onClick.Invoke();
    if (answered) AnyClicked.Invoke(*this);
    return true;
}

}  // namespace cd
