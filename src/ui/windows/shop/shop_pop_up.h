#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/static_ref.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace UI::Windows::Shop {

// The overlay offered when money is short. It is shown and hidden through its canvas only, so its
// object stays enabled and `instance` set while the menu is loaded. Whoever waits for the player
// to close it listens to OnHide.
class ShopPopUp : public cd::Component {
public:
    // The pop-up that is enabled now, or none.
    static inline cd::StaticRef<ShopPopUp> instance;
    // Raised by every Hide, also when there is no pop-up to hide.
    static inline cd::StaticEvent<> OnHide;

    std::vector<cd::Ref<cd::Button>> closeButtons;  // scene-configured
    cd::Ref<cd::Canvas> canvas;

    static void Show();
    static void Hide();
    // The enabled pop-up's canvas is enabled.
    static bool IsShown();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("closeButtons", closeButtons);
    }
};

}  // namespace UI::Windows::Shop
