/*
 * Forwards to InterstitialAPI, by itself at most once per application run.
 */
#include "ads/menu_interstitial.h"

#include "ads/interstitial_api.h"
#include "platform/core/component_registry.h"

namespace Interstitials {

void MenuInterstitial::Start() {
    if (!isFirstStart) return;
    // Cleared before showOnStart is looked at, so a first menu without it still uses up the one
    // chance.
    isFirstStart = false;
    if (showOnStart) Show();
}

void MenuInterstitial::Show() { InterstitialAPI::Show(); }

CD_REGISTER_COMPONENT(MenuInterstitial);

}  // namespace Interstitials
