/*
 * Fills one career row from a track and starts that track's run. Init keeps the track for Run and
 * picks one of three looks: finished, open or locked. StartTrack leaves the track's id in the
 * current profile and then loads the city's scene, so the profile is what carries the request
 * across the scene change.
 */
#include "ui/windows/career_track_details.h"

#include <fmt/format.h>

#include <stdexcept>

#include "ads/interstitial_timer.h"
#include "configs/city_data.h"
#include "configs/track_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/device/culture.h"
#include "platform/services/analytics.h"
#include "race/track_ui.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/ref_helpers.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(CareerTrackDetails);
CD_REGISTER_ACTION(CareerTrackDetails, Run);

namespace {

void Tint(const cd::Ref<cd::Text>& text, const cd::Color& colour) {
    if (text) text->SetColor(colour);
}

}  // namespace

std::string CareerTrackDetails::SecondsToTime(float totalseconds) { return UI::TrackUI::SecondsToTime(totalseconds); }

void CareerTrackDetails::Init(std::shared_ptr<const Configs::TrackData> trackData) {
    track = std::move(trackData);
    // A null track leaves the template's texts as they are, and Run then does nothing.
    if (!track) return;
    SetText(TrackName, track->TrackName);
    SetText(RequiredTimeText, SecondsToTime(track->RequiredTime));
    SetText(BestTimeText, SecondsToTime(track->BestTime()));
    // City 1 has its own picture; any other id, such as 0 or 2, falls back to City0.
    if (TrackImage) TrackImage->SetSprite(track->CityID == 1 ? City1 : City0);
    cd::Image* runImage = RunButton ? RunButton->image() : nullptr;
    std::string reward = cd::Culture::Current().Format(track->Reward, "N0");
    // Complete is tested before Available, so a finished track that is also available takes the
    // finished look and hides its reward.
    if (track->Complete() == 1) {
        Tint(TrackName, cd::colors::white);
        SetActive(LockedIcon, false);
        if (RunButton) RunButton->SetInteractable(true);
        if (runImage) runImage->SetColor(cd::colors::white);
        SetActive(RewardObject, false);
    } else if (track->Available() == 1) {
        Tint(TrackName, green);
        SetActive(LockedIcon, false);
        if (RunButton) RunButton->SetInteractable(true);
        if (runImage) runImage->SetColor(green);
        Tint(RewardValueText, green);
        SetText(RewardValueText, reward);
    } else {
        Tint(TrackName, grey);
        SetActive(LockedIcon, true);
        if (RunButton) RunButton->SetInteractable(false);
        Tint(RewardValueText, grey);
        SetText(RewardValueText, reward);
    }
}

void CareerTrackDetails::Run() {
    if (track) StartTrack(*track);
}

void CareerTrackDetails::StartTrack(const Configs::TrackData& data) {
    auto city = Utils::Configs::ConfigLoader::Load<Configs::CityData>(data.CityID);
    // Checked before anything changes, so a missing city sends no event and leaves no start
    // request in the profile.
    if (!city)
        throw std::runtime_error(
            fmt::format("track {} runs in city {}, which has no configuration", data.Id(), data.CityID));
    cd::Analytics::CustomEvent(fmt::format("Track {}: Run", data.Id()));
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // The flag and the id must both be in the profile before the scene load below, or the request
    // would come too late for the new scene.
    profile.SetIsStartTrack(true);
    profile.SetStartTrackId(data.Id());
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
    ::Game::SceneLoader::Load(city->SceneName());
}

}  // namespace UI::Windows
