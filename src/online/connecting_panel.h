#pragma once

#include <limits>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace Game {

// The "Loading..." line of a panel shown while connecting: its dots cycle 0, 1, 2, 3 every
// dotsDelay seconds of real time while the panel's object is active.
class ConnectingPanel : public cd::Component {
public:
    ~ConnectingPanel() override;

    cd::Ref<cd::Text> loadingText;  // scene-configured
    float dotsDelay = 0.2f;
    float lastDots = std::numeric_limits<float>::lowest();
    int dotsCount = 0;
    int dotsMaxCount = 3;

    // One animation step.
    void UpdateLoading();
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("loadingText", loadingText);
        v("dotsDelay", dotsDelay);
        v("dotsMaxCount", dotsMaxCount);
    }
};

}  // namespace Game
