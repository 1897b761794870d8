#pragma once

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "ui/windows/activatable_item.h"

namespace UI::Windows {

// A thumbnail of the garage's strip: a tap shows its car (the item's id) in the garage.
class GarageSelectable : public cd::Component {
public:
    ActivatableItem item;        // scene-configured
    cd::Ref<cd::Button> button;  // scene-configured

    ActivatableItem& Item() { return item; }

    // Active exactly when its car is the one on display.
    void UpdateGraphics(int currentId);
    // Makes a copied thumbnail stand for the car: its id, its name and its picture.
    void SetCar(int carId);

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("item", item);
        v("button", button);
    }
};

}  // namespace UI::Windows
