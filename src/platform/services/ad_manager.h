#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/event.h"

namespace cd {

enum class AdBannerPosition { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };
// "bottom_center", ...: the spelling the request record uses.
std::string_view ToString(AdBannerPosition position);

// One started session of the advertising service, made by AdService::Start. The game shows and
// hides through it; it raises its events on the main thread, in the completion phase of a frame,
// never inside the call that asked.
class AdManager : public std::enable_shared_from_this<AdManager> {
public:
    enum class State { Starting, Running, Failed };
    using InitListener = std::function<void(bool succeeded, const std::string& error)>;

    // A rewarded video was watched to the end; RewardedClosed follows in the same frame.
    Event<> RewardedCompleted;
    // A rewarded video went away, watched or not.
    Event<> RewardedClosed;
    Event<> ReturnAdShown;

    State state() const { return state_; }

    // The position applies to the next ShowBanner.
    void SetBannerPosition(AdBannerPosition position) { position_ = position; }
    AdBannerPosition bannerPosition() const { return position_; }
    // Asked while starting, the banner appears once the start succeeds; after a failed start it
    // never appears.
    void ShowBanner();
    void HideBanner();

    // Nothing is ready until the service has started.
    bool IsInterstitialReady() const;
    // False, showing nothing, when none is ready.
    bool ShowInterstitial();
    bool IsRewardedReady() const;
    // False, showing nothing, when none is ready. Otherwise the video ends after its length of
    // real time (it runs on while the game is paused) with RewardedCompleted or RewardedClosed.
    bool ShowRewarded();

    // Advertisements shown when the player comes back to the app (AdService::AppReturned).
    void SetReturnAdsEnabled(bool on) { returnAds_ = on; }
    bool returnAdsEnabled() const { return returnAds_; }
    void SkipNextReturnAd() { skipNextReturn_ = true; }
    bool skippingNextReturnAd() const { return skipNextReturn_; }

    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

private:
    friend class AdService;

    explicit AdManager(InitListener listener) : listener_(std::move(listener)) {}
    void FinishStart(bool succeeded, const std::string& error);
    void AppReturned();

    State state_ = State::Starting;
    InitListener listener_;
    AdBannerPosition position_ = AdBannerPosition::BottomCenter;
    bool bannerWanted_ = false;
    bool returnAds_ = false;
    bool skipNextReturn_ = false;
};

}  // namespace cd
