/*
 * Passes the game's advertising requests to AdService according to how far the start has got. A
 * banner asked for during the start is remembered until FinishStart, while interstitials and
 * rewarded videos are refused unless the service is running and its settings say one is ready.
 * Rewarded and return-ad events are raised from callbacks handed to AdService::After.
 */
#include "platform/services/ad_manager.h"

#include "platform/core/log.h"
#include "platform/services/ad_service.h"

namespace cd {

std::string_view ToString(AdBannerPosition position) {
    switch (position) {
        case AdBannerPosition::TopLeft:
            return "top_left";
        case AdBannerPosition::TopCenter:
            return "top_center";
        case AdBannerPosition::TopRight:
            return "top_right";
        case AdBannerPosition::Center:
            return "center";
        case AdBannerPosition::BottomLeft:
            return "bottom_left";
        case AdBannerPosition::BottomCenter:
            return "bottom_center";
        case AdBannerPosition::BottomRight:
            return "bottom_right";
    }
    return "unknown";
}

void AdManager::ShowBanner() {
    AdService::Record("banner", std::string(ToString(position_)));
    switch (state_) {
        case State::Running:
            AdService::SetBanner(true, position_);
            break;
        case State::Starting:
            // FinishStart shows it on success; a HideBanner before then cancels the wish.
            bannerWanted_ = true;
            break;
        case State::Failed:
            Log::Warning("Ads: no banner, the advertising service did not start");
            break;
    }
}

void AdManager::HideBanner() {
    AdService::Record("hide_banner");
    bannerWanted_ = false;
    AdService::SetBanner(false, position_);
}

bool AdManager::IsInterstitialReady() const {
    return state_ == State::Running && AdService::Settings().interstitialReady;
}

bool AdManager::ShowInterstitial() {
    if (!IsInterstitialReady()) {
        Log::Warning("Ads: no interstitial to show");
        return false;
    }
    AdService::Record("interstitial");
    return true;
}

bool AdManager::IsRewardedReady() const { return state_ == State::Running && AdService::Settings().rewardedReady; }

bool AdManager::ShowRewarded() {
    if (!IsRewardedReady()) {
        Log::Warning("Ads: no rewarded video to show");
        return false;
    }
    const AdServiceSettings& s = AdService::Settings();
    // Copied now, so the record and the later callback agree even if the settings change while the
    // video plays.
    bool watched = s.rewardedWatchedToEnd;
    AdService::Record("rewarded", watched ? "completed" : "closed");
    // The playing video keeps its manager: a reward the player has earned is never lost because
    // the game built a new manager meanwhile.
    AdService::After(watched ? s.rewardedSeconds : s.rewardedClosedAfter, [watched, self = shared_from_this()] {
        if (watched) self->RewardedCompleted.Invoke();
        self->RewardedClosed.Invoke();
    });
    return true;
}

void AdManager::FinishStart(bool succeeded, const std::string& error) {
    // The state is set and the waiting banner settled before the listener runs, so a listener that
    // calls ShowBanner is answered by the final state.
    state_ = succeeded ? State::Running : State::Failed;
    if (succeeded)
        Log::Info("Ads: advertising service started");
    else
        Log::Warningf("Ads: advertising service failed to start: {}", error);
    if (succeeded && bannerWanted_) AdService::SetBanner(true, position_);
    bannerWanted_ = false;
    if (listener_) listener_(succeeded, error);
}

void AdManager::AppReturned() {
    if (!returnAds_ || state_ != State::Running) return;
    // The skip is used up only by a return that would have shown an ad; with return ads off or the
    // service not running, it stays for a later one.
    if (skipNextReturn_) {
        skipNextReturn_ = false;
        return;
    }
    AdService::Record("return_ad");
    // Held weakly, unlike in ShowRewarded: if the manager is gone by then, the event is dropped.
    AdService::After(0, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->ReturnAdShown.Invoke();
    });
}

}  // namespace cd
