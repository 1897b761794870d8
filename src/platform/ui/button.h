#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

namespace cd {

// A tappable button. Click() is the player's tap: it raises onClick only when the button is
// interactable, enabled, active in the hierarchy, not hidden by a disabled canvas above it, and its
// picture (if it has one) is shown.
class Button : public Component {
public:
    ~Button() override;

    Event<> onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }

    // The button's picture: the image set in the scene, else the image on the button's own object.
    Image* image() const;
    void SetImage(Image* image) { image_ = image; }

    // Whether a tap would reach the listeners now.
    bool IsInteractable() const;
    // True when it fired.
    bool Click();

    template <class V>
    void Reflect(V& v) {
        v("interactable", interactable_);
        v("image", image_);
    }

private:
    bool interactable_ = true;
    Ref<Image> image_;
};

}  // namespace cd
