#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

namespace cd {

// An operation that a scene file binds to a button: `call` ("Game.Pause", registered with
// CD_REGISTER_ACTION) on the first component of that type on `target`. An operation nobody
// registered is a load error of the scene.
struct ButtonCall {
    Ref<GameObject> target;
    std::string call;

    template <class V>
    void Reflect(V& v) {
        v("target", target);
        v("call", call);
    }
    void OnAfterDeserialize() const;
    void Invoke(const GameObject& button) const;
};

// A tappable button. Click() is the player's tap: it raises onClick only when the button is
// interactable, enabled, active in the hierarchy, not hidden by a disabled canvas above it, and its
// picture (if it has one) is shown. The scene's bound calls run first, then the listeners.
class Button : public Component {
public:
    ~Button() override;

    Event<> onClick;
    // Raised after every tap of any button that reached something (a bound call or a listener),
    // with that button: what the interface's tap sound listens to. A button with nothing behind it,
    // such as a pedal that acts while it is held, raises none.
    static inline StaticEvent<Button&> AnyClicked;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }

    // The button's picture: the image set in the scene, else the image on the button's own object.
    Image* image() const;
    void SetImage(Image* image) { image_ = image; }

    // Held down by a pointer that has not been lifted yet (a finger, the mouse button, a scripted
    // press; see EventSystem::PointerDown), while that pointer stays over the button. The window
    // draws it pressed.
    bool pressed() const { return holds_ > 0; }
    // Pressed and able to take a tap now: what a control that acts while it is held reads, so a
    // held button that is hidden meanwhile stops acting.
    bool IsHeld() const { return pressed() && IsInteractable(); }

    // Whether a tap would reach the listeners now.
    bool IsInteractable() const;
    // True when it fired.
    bool Click();

    template <class V>
    void Reflect(V& v) {
        v("interactable", interactable_);
        v("image", image_);
        v("onClick", calls_);
    }

private:
    friend class EventSystem;  // keeps the count of pointers holding it

    bool interactable_ = true;
    int holds_ = 0;
    Ref<Image> image_;
    std::vector<ButtonCall> calls_;
};

}  // namespace cd
