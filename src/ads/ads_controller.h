#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/static_ref.h"
#include "platform/services/ad_manager.h"

// The one place where the game talks to the advertising service. It decides nothing about when
// advertising appears: its callers do.
class AdsController : public cd::Component {
public:
    static inline cd::StaticRef<AdsController> Instance;

    // Empty until Init; every show, hide and readiness request goes through it.
    std::shared_ptr<cd::AdManager> manager;
    // The success callback of the latest rewarded video actually shown; never cleared.
    std::function<void()> RewardOnSuccess;

    void Awake() override;

    // Applies the player's age answer and starts the service; the banner follows once it has
    // started. No guard: a second call builds a further manager.
    void Init();
    void ShowBanner();
    void HideBanner();
    void DisableReturnAds();
    void SkipNextReturnAd();
    // Shows one if the service has one ready; no callback either way.
    void ShowInterstitial();
    // success runs once the video has been watched to the end; never when it is closed early or
    // none is ready (then the earlier callback stays). True when a video was asked for, so a
    // caller that waits for it can tell that nothing is coming.
    bool ShowRewarded(std::function<void()> success);

private:
    void RewardedSuccessful();
    void RewardedClosed();
    void AppReturnAdShown();
    void Initialized(bool succeeded, const std::string& error);
};
