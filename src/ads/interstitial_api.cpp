/*
 * Decides whether a menu interstitial may be requested now. Show checks the remote flag first and
 * the start delay second, and returns without calling handleImpression if either fails. Past both,
 * it forwards to AdsController.
 */
#include "ads/interstitial_api.h"

#include "ads/ads_controller.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/services/remote_settings.h"

namespace Interstitials {

bool InterstitialAPI::IsEnabled() { return cd::RemoteSettings::GetBool(EnabledKey, false); }

// Without a remote value the gate opens 30 seconds after the start: a call at 29.9 is dropped, one
// at 30.0 passes.
float InterstitialAPI::StartDelay() { return cd::RemoteSettings::GetFloat(StartDelayKey, 30.0f); }

void InterstitialAPI::Show(const std::function<void()>& handleImpression) {
    bool enabled = IsEnabled();
    if (cd::Log::DevelopmentBuild())
        cd::Log::Dev(fmt::format("[InterstitialAPI]: IsEnabled={}", enabled ? "True" : "False"));
    if (!enabled) return;

    float delay = StartDelay();
    auto now = static_cast<float>(cd::Time::realtimeSinceStartup());
    // Spares other builds the number formatting.
    if (cd::Log::DevelopmentBuild()) {
        const cd::Culture& culture = cd::Culture::Current();
        cd::Log::Dev(fmt::format("[InterstitialAPI]: StartDelay={} Current={}", culture.Format(delay, "G"),
                                 culture.Format(now, "G")));
    }
    if (now < delay) return;

    cd::Log::Dev("[InterstitialAPI]: Show");
    if (AdsController::Instance) AdsController::Instance->ShowInterstitial();
    // Runs even when there is no AdsController.
    if (handleImpression) handleImpression();
}

}  // namespace Interstitials
