/*
 * Offers and carries out the unlocking of the car whose id UpdateInfo last received. The purchases
 * work on the profile's record for that id and take their prices from its configuration; once the
 * record is changed they call ShowCar on the garage, which redraws its panels and passes the id
 * back through UpdateInfo, and then they save. Rewarded videos take a longer path: StartVideo only
 * hands over HandleImpression, and the counting happens there.
 */
#include "ui/windows/garage_unlocks.h"

#include <fmt/format.h>

#include "configs/car_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/services/analytics.h"
#include "ui/windows/garage.h"
#include "ui/windows/ref_helpers.h"
#include "ui/windows/unlocks.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(GarageUnlocks);
CD_REGISTER_ACTION(GarageUnlocks, Unlock);
CD_REGISTER_ACTION(GarageUnlocks, BuyWithCollectables);
CD_REGISTER_ACTION(GarageUnlocks, BuyWithCash);
CD_REGISTER_ACTION(GarageUnlocks, BuyWithRewards);
CD_REGISTER_ACTION(GarageUnlocks, BuyWithReview);

::Game::Car& GarageUnlocks::car() const { return ::Game::GameData::CurrentProfile().CarStorage()[id]; }

// Looked up afresh for the current id, so it cannot lag behind a change of car. The callers here
// give up when it is null.
std::shared_ptr<const Configs::CarData> GarageUnlocks::carData() const {
    return Utils::Configs::ConfigLoader::Load<Configs::CarData>(id);
}

void GarageUnlocks::Awake() {
    if (unlockCollectables) unlockCollectables->onClick.Subscribe(this, [this] { BuyWithCollectables(); });
    if (unlockCash) unlockCash->onClick.Subscribe(this, [this] { BuyWithCash(); });
    if (unlockReward) unlockReward->onClick.Subscribe(this, [this] { BuyWithRewards(); });
    // The options start hidden, so the first Unlock opens them.
    SetActive(unlockPanel, false);
}

void GarageUnlocks::UpdateInfo(int index) {
    id = index;
    // Only a component with a ReviewPopup switches between the two offers; the others just take
    // the new id and costs.
    if (ReviewPopup) {
        bool review = id == kReviewCarId;
        if (review) {
            SetActive(unlockButton, false);
            SetActive(unlockPanel, false);
        } else {
            SetActive(unlockButton, true);
        }
        SetActive(ReviewPopup, review);
    }
    // Needed on each change of car, because options left open while browsing between ordinary cars
    // stay open and would show the previous car's prices.
    WriteCosts();
}

void GarageUnlocks::WriteCosts() {
    auto data = carData();
    if (!data) return;
    SetText(unlockCollectablesCost, Unlocks::CostText(data->CarCollectablesCost()));
    SetText(unlockCashCost, Unlocks::CostText(data->MoneyCost()));
    SetText(unlockRewardCost, Unlocks::RewardsCostText(car().RewardsWatched(), data->RewardsCost()));
}

void GarageUnlocks::Unlock() {
    if (!unlockPanel) return;
    if (!unlockPanel->activeSelf()) {
        unlockPanel->SetActive(true);
        // Written again on opening, so that the count of watched videos is current.
        WriteCosts();
    } else {
        unlockPanel->SetActive(false);
    }
}

void GarageUnlocks::BuyWithCollectables() {
    auto data = carData();
    if (!data) return;
    ::Game::CityStorage& storage = ::Game::GameData::CurrentProfile().CityStorage();
    // An exact balance is enough: 30 parts buy a car costing 30 and leave 0.
    if (storage.TotalCarCount() < data->CarCollectablesCost()) return;
    cd::Analytics::CustomEvent(fmt::format("Car {}: BuyWithCollectables", id));
    storage.SetTotalCarCount(storage.TotalCarCount() - data->CarCollectablesCost());
    car().SetIsAvailable(true);
    // Raised after both the payment and the car are set, so listeners see the finished purchase.
    Unlocks::RaiseProfileChange();
    // Comes after the availability change, because ShowCar picks the locked or active panel from
    // it.
    if (garage) garage->ShowCar(id);
    ::Game::GameData::Save();
}

void GarageUnlocks::BuyWithCash() {
    auto data = carData();
    if (!data) return;
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // With 500 in money and a cost of 800 the shop pop-up opens and the profile is left as it was.
    if (profile.Money() < data->MoneyCost()) {
        Unlocks::ShowShopPopUp(this, [this] { OnShopPopUpHidden(); });
        return;
    }
    cd::Analytics::CustomEvent(fmt::format("Car {}: BuyWithCash", id));
    // The car first: the money's change event saves both at once.
    car().SetIsAvailable(true);
    profile.SetMoney(profile.Money() - data->MoneyCost());
    if (garage) garage->ShowCar(id);
    ::Game::GameData::Save();
}

// Closing the shop does not retry the purchase; it redraws the car and saves, and the player has
// to press the button again.
void GarageUnlocks::OnShopPopUpHidden() {
    if (garage) garage->ShowCar(id);
    ::Game::GameData::Save();
}

void GarageUnlocks::BuyWithRewards() { StartVideo(); }

void GarageUnlocks::StartVideo() { Unlocks::WatchRewardedVideo(this, &GarageUnlocks::HandleImpression); }

void GarageUnlocks::HandleImpression() {
    auto data = carData();
    if (!data) return;
    // Counted before ShowCar, so the redraw already reflects this video.
    Unlocks::CountVideo(car(), data->RewardsCost(), Unlocks::CarRentedEvent(id));
    if (garageWindow) garageWindow->ShowCar(id);
    if (!car().IsAvailable())
        for (auto& unlocks : garageUnlocks)
            if (unlocks) unlocks->Unlock();
    ::Game::GameData::Save();
}

void GarageUnlocks::BuyWithReview() {
    car().SetIsAvailable(true);
    if (garage) garage->ShowCar(id);
    ::Game::GameData::Save();
    cd::Device::OpenUrl(storeUrl);
}

void GarageUnlocks::Update() {
    const Utils::Timer& timer = car().RewardsTimer();
    // Nothing is written while no rental runs, so the text keeps its last value.
    if (timer.IsActive()) SetText(rewardCountdown, Unlocks::CountdownText(timer));
}

}  // namespace UI::Windows
