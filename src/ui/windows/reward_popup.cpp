/*
 * Carries an item's id from opening to reward: Show stores the id and loads the matching config,
 * StartVideo asks for a video, and VideoWatched later credits the record of that stored id. The
 * city and car branches run independently, each only when its window reference is set. Progress
 * lives in the current profile, which is saved after the count, and the pop-up then closes.
 */
#include "ui/windows/reward_popup.h"

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "ui/windows/garage.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/unlocks.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(RewardPopup);
CD_REGISTER_ACTION(RewardPopup, ShowForCurrent);
CD_REGISTER_ACTION(RewardPopup, Cancel);

void RewardPopup::Awake() {
    if (startButton) startButton->onClick.Subscribe(this, [this] { StartVideo(); });
    if (cancelButton) cancelButton->onClick.Subscribe(this, [this] { Cancel(); });
}

void RewardPopup::Show(int id) {
    // Kept because the video ends later: the count goes to this id, not to whatever the view shows
    // by then.
    currentId = id;
    auto& profile = ::Game::GameData::CurrentProfile();
    if (detailsWindow) {
        city = Utils::Configs::ConfigLoader::Load<Configs::CityData>(id);
        if (rewardsCountText && city)
            rewardsCountText->SetText(
                Unlocks::RewardsCostText(profile.CityStorage()[id].RewardsWatched(), city->RewardsCost()));
    }
    if (garageWindow) {
        car = Utils::Configs::ConfigLoader::Load<Configs::CarData>(id);
        if (rewardsCountText && car)
            rewardsCountText->SetText(
                Unlocks::RewardsCostText(profile.CarStorage()[id].RewardsWatched(), car->RewardsCost()));
    }
    gameObject()->SetActive(true);
}

void RewardPopup::ShowForCurrent() {
    if (detailsWindow)
        Show(detailsWindow->currentId);
    else if (garageWindow)
        Show(garageWindow->Index());
}

void RewardPopup::Cancel() { gameObject()->SetActive(false); }

void RewardPopup::StartVideo() { Unlocks::WatchRewardedVideo(this, &RewardPopup::VideoWatched); }

void RewardPopup::VideoWatched() {
    auto& profile = ::Game::GameData::CurrentProfile();
    if (detailsWindow && city) {
        // With a cost of 3 and 2 already watched, this reaches 3 and starts the timer; with 1
        // watched it only stores 2. It comes before the view's Show, so that runs against the
        // updated record.
        Unlocks::CountVideo(profile.CityStorage()[currentId], city->RewardsCost(), Unlocks::CityRentedEvent(currentId));
        detailsWindow->Show(currentId);
        if (!profile.CityStorage()[currentId].IsAvailable()) detailsWindow->Unlock();
    }
    if (garageWindow && car) {
        Unlocks::CountVideo(profile.CarStorage()[currentId], car->RewardsCost(), Unlocks::CarRentedEvent(currentId));
        garageWindow->ShowCar(currentId);
        if (!profile.CarStorage()[currentId].IsAvailable())
            for (auto& unlocks : garageUnlocks)
                if (unlocks) unlocks->Unlock();
    }
    ::Game::GameData::Save();
    gameObject()->SetActive(false);
}

}  // namespace UI::Windows
