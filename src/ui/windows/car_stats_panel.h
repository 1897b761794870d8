#pragma once

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace UI::Windows {

// The garage's statistics of the car on display, as authored, their units ("km/h", "hp") in the
// player's language.
class CarStatsPanel : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::Text> speed;
    cd::Ref<cd::Text> power;
    cd::Ref<cd::Text> control;
    cd::Ref<cd::Text> braking;

    // A car without statistics shows empty texts.
    void UpdateInfo(int id);

    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("power", power);
        v("control", control);
        v("braking", braking);
    }
};

}  // namespace UI::Windows
