#include "ads/ads_controller.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"
#include "platform/services/ad_service.h"

void AdsController::Awake() {
    Instance = this;
    // Every scene asks it for advertising, so it has to outlive the start-up scene that holds it.
    cd::SceneManager::DontDestroyOnLoad(gameObject());
}

void AdsController::Init() {
    bool consent = cd::Preferences::GetBool("AgeConsent", true);
    cd::AdService::SetTaggedAudience(consent ? cd::AdAudience::NotChildren : cd::AdAudience::Children);
    cd::AdService::SetUserConsent(consent ? cd::AdConsent::Accepted : cd::AdConsent::Denied);

    // The service outlives any one controller; its start callback must not reach a destroyed one
    // (its events know their listener already).
    cd::Ref<AdsController> self(this);
    manager = cd::AdService::Start([self](bool succeeded, const std::string& error) {
        if (self) self->Initialized(succeeded, error);
    });
    manager->RewardedCompleted.Subscribe(this, &AdsController::RewardedSuccessful);
    manager->RewardedClosed.Subscribe(this, &AdsController::RewardedClosed);
    manager->ReturnAdShown.Subscribe(this, &AdsController::AppReturnAdShown);
    manager->SetReturnAdsEnabled(true);
}

void AdsController::ShowBanner() {
    if (!manager) return;
    manager->SetBannerPosition(cd::AdBannerPosition::BottomCenter);
    manager->ShowBanner();
}

void AdsController::HideBanner() {
    if (manager) manager->HideBanner();
}

void AdsController::DisableReturnAds() {
    if (manager) manager->SetReturnAdsEnabled(false);
}

void AdsController::SkipNextReturnAd() {
    if (manager) manager->SkipNextReturnAd();
}

void AdsController::ShowInterstitial() {
    if (!manager) return;
    if (manager->IsInterstitialReady())
        manager->ShowInterstitial();
    else
        cd::Log::Error("Interstitial Ad are not ready. Please try again later.");
}

bool AdsController::ShowRewarded(std::function<void()> success) {
    if (!manager) return false;
    if (!manager->IsRewardedReady()) {
        cd::Log::Error("Rewarded Video Ad are not ready. Please try again later.");
        return false;
    }
    RewardOnSuccess = std::move(success);
    return manager->ShowRewarded();
}

void AdsController::RewardedSuccessful() {
    if (!RewardOnSuccess) return;
    // Called from a local: a callback that asks for the next video replaces RewardOnSuccess, which
    // would destroy the callback while it runs. It goes back afterwards unless it was replaced,
    // as RewardOnSuccess is never cleared.
    std::function<void()> success = std::move(RewardOnSuccess);
    RewardOnSuccess = nullptr;
    struct PutBack {
        AdsController* self;
        std::function<void()>& success;
        ~PutBack() {
            if (!self->RewardOnSuccess) self->RewardOnSuccess = std::move(success);
        }
    } putBack{this, success};
    success();
}

void AdsController::RewardedClosed() {}

void AdsController::AppReturnAdShown() {}

void AdsController::Initialized(bool /*succeeded*/, const std::string& /*error*/) {
    // A failed start still asks for the banner; the service decides whether one appears.
    ShowBanner();
}

CD_REGISTER_COMPONENT(AdsController);
