#pragma once

#include <functional>

namespace Interstitials {

// A gate for menu interstitials, opened and closed remotely: a global flag and a delay after the
// application starts. Both are read afresh on every use.
class InterstitialAPI {
public:
    static constexpr const char* EnabledKey = "ads_show_global";
    static constexpr const char* StartDelayKey = "ads_start_delay";

    static bool IsEnabled();
    // Real seconds after the application starts before the gate opens.
    static float StartDelay();

    // Asks for an interstitial when the gate is open; then calls handleImpression at once,
    // whether or not the service had one ready.
    static void Show(const std::function<void()>& handleImpression = {});
};

}  // namespace Interstitials
