#pragma once

#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace UI::Windows {

// Keeps a button out of use while the tuning panel is open.
class TuningMapHide : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::GameObject> tuningWindow;
    cd::Ref<cd::Button> button;

    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("tuningWindow", tuningWindow);
        v("button", button);
    }
};

}  // namespace UI::Windows
