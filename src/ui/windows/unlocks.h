#pragma once

#include <functional>
#include <string>

#include "ads/ads_controller.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/services/analytics.h"
#include "utils/timer.h"

// What the car and city unlock panels and the reward pop-up share: their cost texts, the
// countdown of a rental, waiting for the shop pop-up and asking for a rewarded video.
namespace UI::Windows::Unlocks {

// The video cost: watched in plain digits, needed with the culture's digit groups ("12/1,000").
std::string RewardsCostText(int watched, int needed);
// A whole-number cost with digit groups ("25,000").
std::string CostText(int cost);
// The rental's time left as "hh:mm:ss"; empty when the timer is not running.
std::string CountdownText(const Utils::Timer& timer);

// A currency the profile's setters do not cover (car parts, map fragments) was paid: tells the
// profile's listeners, so the saved profile and the navigation bar's counters follow at once.
void RaiseProfileChange();

// Shows the shop pop-up; `redraw` runs once when the player next closes it, and then stops
// listening. Every call adds one more.
void ShowShopPopUp(cd::Component* owner, std::function<void()> redraw);

// The analytics events of a rental by rewarded videos.
std::string CarRentedEvent(int carId);    // "Car {0}: BuyWithRewards"
std::string CityRentedEvent(int cityId);  // "FreeRide map {0}: BuyWithRewards"

// Counts one completed video on a city's or car's record: once the count reaches the cost, every
// video starts the six-hour rental again and sends `rentedEvent`, whichever control asked for the
// video (the unlock panel's own button or the reward pop-up). True when it rented.
template <class Record>
bool CountVideo(Record& record, int cost, const std::string& rentedEvent) {
    record.SetRewardsWatched(record.RewardsWatched() + 1);
    if (record.RewardsWatched() < cost) return false;
    cd::Analytics::CustomEvent(rentedEvent);
    record.RewardsTimer().Start();
    return true;
}

// Asks for a rewarded video; `done` runs on `self` once one was watched to the end, unless `self`
// is gone by then (the menu was left while the video played).
template <class T>
void WatchRewardedVideo(T* self, void (T::*done)()) {
    if (!AdsController::Instance) {
        cd::Log::Warning("no advertising controller to show a rewarded video");
        return;
    }
    AdsController::Instance->ShowRewarded([ref = cd::Ref<T>(self), done] {
        if (T* t = ref.get()) (t->*done)();
    });
}

}  // namespace UI::Windows::Unlocks
