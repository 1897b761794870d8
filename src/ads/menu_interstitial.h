#pragma once

#include "platform/core/app_static.h"
#include "platform/core/component.h"

namespace Interstitials {

// Asks the remote-controlled gate for an interstitial when the menu opens for the first time
// after the application starts (if the scene wants it), and offers Show for a menu control.
// Later menu starts ask nothing: returning from a race already passes the race's own pacing.
class MenuInterstitial : public cd::Component {
public:
    // True until the first menu start of the run has been handled.
    static inline cd::AppStatic<bool> isFirstStart{true};

    bool showOnStart = false;  // scene-configured

    void Start() override;
    void Show();

    template <class V>
    void Reflect(V& v) {
        v("showOnStart", showOnStart);
    }
};

}  // namespace Interstitials
