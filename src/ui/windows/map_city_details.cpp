/*
 * Shows one city and sells access to it. Show sets `currentId` and `city` together, and record()
 * finds the profile's entry by the same id, so the three describe one city as long as the id
 * changes only through Show. Show also redraws the whole panel from the record: a purchase or a
 * counted video changes the profile, calls Show and then saves. A city without a configuration is
 * drawn as locked, and its run and purchase actions do nothing.
 */
#include "ui/windows/map_city_details.h"

#include <fmt/format.h>

#include "ads/interstitial_timer.h"
#include "configs/city_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/services/analytics.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/map_city_object.h"
#include "ui/windows/ref_helpers.h"
#include "ui/windows/unlocks.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(MapCityDetails);
CD_REGISTER_ACTION(MapCityDetails, Cancel);
CD_REGISTER_ACTION(MapCityDetails, Run);
CD_REGISTER_ACTION(MapCityDetails, Unlock);
CD_REGISTER_ACTION(MapCityDetails, BuyWithCollectables);
CD_REGISTER_ACTION(MapCityDetails, BuyWithCash);
CD_REGISTER_ACTION(MapCityDetails, BuyWithRewards);

namespace {

// Found 3 of 10 reads "3 / 10".
std::string Found(int found, int total) { return fmt::format("{} / {}", found, total); }

void ShowInterstitial() {
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
}

}  // namespace

::Game::City& MapCityDetails::record() const { return ::Game::GameData::CurrentProfile().CityStorage()[currentId]; }

void MapCityDetails::Awake() {
    // Skips buttons the scene leaves unset. `op` is captured by value because the parameter is
    // gone by the time a click arrives.
    auto bind = [this](const cd::Ref<cd::Button>& button, void (MapCityDetails::*op)()) {
        if (button) button->onClick.Subscribe(this, [this, op] { (this->*op)(); });
    };
    bind(cancel, &MapCityDetails::Cancel);
    bind(run, &MapCityDetails::Run);
    bind(unlock, &MapCityDetails::Unlock);
    bind(unlockCollectables, &MapCityDetails::BuyWithCollectables);
    bind(unlockCash, &MapCityDetails::BuyWithCash);
    bind(unlockReward, &MapCityDetails::BuyWithRewards);
}

// Fills the panel for the scene's currentId before any marker is tapped.
void MapCityDetails::Start() { Show(currentId); }

void MapCityDetails::Show(int id) {
    currentId = id;
    city = Utils::Configs::ConfigLoader::Load<Configs::CityData>(id);
    if (image) image->SetSprite(city ? city->Image() : std::string());
    // Everything that depends on the city's state is hidden first, and the branches below bring
    // back one button, so nothing remains from the city shown before.
    SetActive(download, false);
    SetActive(run, false);
    SetActive(unlock, false);
    SetActive(unlockPanel, false);
    ::Game::City& shown = record();
    // Availability alone is not enough: the totals come from the configuration, so without one the
    // locked view is used.
    if (shown.IsAvailable() && city) {
        SetActive(lockImage, false);
        SetText(cameras, Found(shown.CamsCollected(), city->CamsCount()));
        SetText(mapCollectables, Found(shown.MapCollected(), city->MapCollectables()));
        SetText(carCollectables, Found(shown.CarCollected(), city->CarCollectables()));
        SetActive(run, true);
    } else {
        SetActive(lockImage, true);
        for (auto* text : {&cameras, &mapCollectables, &carCollectables}) SetText(*text, "- / -");
        SetActive(unlock, true);
    }
    // Cancel hides the whole object, so Show has to bring it back.
    gameObject()->SetActive(true);
    // Show also runs after purchases, when the markers' availability may have changed.
    MapCityObject::UpdateAll();
}

void MapCityDetails::Cancel() {
    gameObject()->SetActive(false);
    ShowInterstitial();
}

void MapCityDetails::Run() {
    // Checked again at the click, since the button only reflects the state at the last Show;
    // `city` is needed below for the scene name.
    if (!record().IsAvailable() || !city) return;
    cd::Analytics::CustomEvent(fmt::format("FreeRide map {}: Run", currentId));
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // The mode and the city are put into the profile before the scene load is requested.
    profile.SetIsStartTrack(false);
    profile.SetCurrentCityId(currentId);
    ShowInterstitial();
    ::Game::SceneLoader::Load(city->SceneName());
}

void MapCityDetails::Unlock() {
    if (!unlockPanel) return;
    if (unlockPanel->activeSelf()) {
        unlockPanel->SetActive(false);
        return;
    }
    unlockPanel->SetActive(true);
    // Without a configuration there are no costs to write, so the panel is closed again.
    if (!city) {
        unlockPanel->SetActive(false);
        return;
    }
    SetText(unlockCollectablesCost, Unlocks::CostText(city->MapCollectablesCost()));
    SetText(unlockCashCost, Unlocks::CostText(city->MoneyCost()));
    SetText(unlockRewardCost, Unlocks::RewardsCostText(record().RewardsWatched(), city->RewardsCost()));
}

void MapCityDetails::BuyWithCollectables() {
    if (!city) return;
    ::Game::CityStorage& storage = ::Game::GameData::CurrentProfile().CityStorage();
    // Too few fragments take nothing: with 4 of 10 the code goes straight on to Show, which closes
    // the options. With exactly 10 the city is bought and 0 remain.
    if (storage.TotalMapCount() >= city->MapCollectablesCost()) {
        storage.SetTotalMapCount(storage.TotalMapCount() - city->MapCollectablesCost());
        record().SetIsAvailable(true);
        cd::Analytics::CustomEvent(fmt::format("FreeRide map {}: BuyWithCollectables", currentId));
        // Raised once the payment and the city are both set, so listeners do not see one without
        // the other.
        Unlocks::RaiseProfileChange();
    }
    Show(currentId);
    ::Game::GameData::Save();
}

void MapCityDetails::BuyWithCash() {
    if (!city) return;
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // Unlike a shortage of fragments, a shortage of money returns here without a redraw; the
    // pop-up's callback does that later.
    if (profile.Money() < city->MoneyCost()) {
        Unlocks::ShowShopPopUp(this, [this] { OnShopPopUpHidden(); });
        return;
    }
    // The city first: the money's change event saves both at once.
    record().SetIsAvailable(true);
    profile.SetMoney(profile.Money() - city->MoneyCost());
    cd::Analytics::CustomEvent(fmt::format("FreeRide map {}: BuyWithCash", currentId));
    Show(currentId);
    ::Game::GameData::Save();
}

// The purchase is not repeated after the shop closes. Show redraws the city with its options
// closed, and the player chooses again.
void MapCityDetails::OnShopPopUpHidden() {
    Show(currentId);
    ::Game::GameData::Save();
}

void MapCityDetails::BuyWithRewards() { StartVideo(); }

// Nothing is counted yet; HandleImpression is handed over to do that.
void MapCityDetails::StartVideo() { Unlocks::WatchRewardedVideo(this, &MapCityDetails::HandleImpression); }

void MapCityDetails::HandleImpression() {
    if (!city) return;
    // The count comes first, because Show and the check below read the record it updates.
    Unlocks::CountVideo(record(), city->RewardsCost(), Unlocks::CityRentedEvent(currentId));
    Show(currentId);
    // Unlock is a toggle, and Show has just hidden the options, so this call opens them again with
    // the new video count. Called before Show, the options would end up hidden.
    if (!record().IsAvailable()) Unlock();
    ::Game::GameData::Save();
}

// Reads the record of the current city each time, so the countdown follows a change of city
// without further work.
void MapCityDetails::Update() { SetText(timerText, Unlocks::CountdownText(record().RewardsTimer())); }

}  // namespace UI::Windows
