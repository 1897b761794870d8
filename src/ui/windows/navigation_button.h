#pragma once

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "ui/windows/activatable_item.h"

namespace UI::Windows {

// A section button of the navigation bar: a tap opens the window whose WindowType value is the
// item's id, through the navigation bar of the loaded scenes.
class NavigationButton : public cd::Component {
public:
    ActivatableItem item;  // scene-configured
    cd::Ref<cd::Button> button;

    ActivatableItem& Item() { return item; }
    bool IsInteractable() const;
    void SetIsInteractable(bool value);

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("item", item);
    }
};

}  // namespace UI::Windows
