#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Configs {
class CarData;
}
namespace Game {
class Car;
}

namespace UI::Windows {

class Garage;

// The unlock offer of the car on display: for good with money or car parts, for six hours with
// rewarded videos, or, for car 7, for a review on the store page. Money short opens the shop
// pop-up instead. The payment and what it buys are one change of the profile before it is saved,
// so the stored profile never holds one without the other.
class GarageUnlocks : public cd::Component {
public:
    static constexpr int kReviewCarId = 7;

    // Scene-configured.
    cd::Ref<Garage> garage;
    cd::Ref<cd::GameObject> unlockPanel;
    cd::Ref<cd::GameObject> unlockButton;
    cd::Ref<cd::Button> unlockCollectables;
    cd::Ref<cd::Button> unlockCash;
    cd::Ref<cd::Button> unlockReward;
    cd::Ref<cd::Text> unlockCollectablesCost;
    cd::Ref<cd::Text> unlockCashCost;
    cd::Ref<cd::Text> unlockRewardCost;
    cd::Ref<cd::Text> rewardCountdown;
    cd::Ref<cd::GameObject> ReviewPopup;
    cd::Ref<Garage> garageWindow;
    std::vector<cd::Ref<GarageUnlocks>> garageUnlocks;
    // The app's store page, opened by the review offer.
    std::string storeUrl;

    // The car on display.
    int id = 0;

    ::Game::Car& car() const;
    std::shared_ptr<const Configs::CarData> carData() const;

    // Called by the garage with every car it shows: the review offer for car 7, the cost texts.
    void UpdateInfo(int index);
    // Opens the options when they are hidden, closes them when shown.
    void Unlock();
    void BuyWithCollectables();
    void BuyWithCash();
    void BuyWithRewards();
    void BuyWithReview();

    void Awake() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("garage", garage);
        v("unlockPanel", unlockPanel);
        v("unlockButton", unlockButton);
        v("unlockCollectables", unlockCollectables);
        v("unlockCash", unlockCash);
        v("unlockReward", unlockReward);
        v("unlockCollectablesCost", unlockCollectablesCost);
        v("unlockCashCost", unlockCashCost);
        v("unlockRewardCost", unlockRewardCost);
        v("rewardCountdown", rewardCountdown);
        v("ReviewPopup", ReviewPopup);
        v("garageWindow", garageWindow);
        v("garageUnlocks", garageUnlocks);
        v("storeUrl", storeUrl);
    }

private:
    void WriteCosts();
    void OnShopPopUpHidden();
    void StartVideo();
    void HandleImpression();
};

}  // namespace UI::Windows
