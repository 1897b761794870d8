/*
 * Drives the panels of a track run and passes the player's choices to the mission controller. The
 * controller calls the Show and Update methods with ready values, and the button handlers call
 * back into it. A time-out opens an offer that ends in one of two ways: Countdown runs out and
 * fails the run, or ExtensionGranted closes the offer and continues it. Audio pause and time scale
 * outlast a scene, so Awake sets both back to normal.
 */
#include "race/track_ui.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ads/ads_controller.h"
#include "ads/interstitial_timer.h"
#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/device/device.h"
#include "platform/services/analytics.h"
#include "race/mission_controller.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/ref_helpers.h"
#include "utils/format_text.h"

namespace UI {
namespace {

using Localization::Localizator;

// A label and a time, as the panels pair them.
std::string TimeLine(const char* key, float seconds) {
    return Localizator::GetString(key) + " " + TrackUI::SecondsToTime(seconds);
}

std::string Money(int amount) { return cd::Culture::Current().Format(amount, "N0"); }

Game::MissionController* Mission() { return Game::MissionController::Instance.get(); }

}  // namespace

TrackUI::~TrackUI() = default;

std::string TrackUI::SecondsToTime(float totalseconds) {
    if (totalseconds == 0.0f) return "00:00,00";
    // No time a run can show; never cast a value past the integer's range.
    if (!std::isfinite(totalseconds) || std::fabs(totalseconds) >= 1e15f) return "--:--";
    const cd::Culture& culture = cd::Culture::Current();
    // For 75.25 this gives 75 / 60 = 1 minute and fmod leaves 15.25 seconds; those become 1525
    // hundredths, split below into 15 and 25.
    long long minutes = static_cast<long long>(std::trunc(totalseconds)) / 60;
    float seconds = std::fmod(totalseconds, 60.0f);
    // Negative times leave here, since the division and remainder below could put a sign on both
    // halves of the seconds.
    if (seconds < 0.0f) return fmt::format("{}:{}", culture.Format(minutes, "00"), culture.Format(seconds, "00.00"));
    // The timer is written every frame of a run, so the hundredths are rounded here rather than
    // through the culture's general formatter. A float times 100 is exact in a double, so rounding
    // it half away from zero is the same as rounding the exact decimal expansion, as the culture does.
    long long hundredths = std::llround(static_cast<double>(seconds) * 100.0);
    return fmt::format("{:02}:{:02}{}{:02}", minutes, hundredths / 100, culture.DecimalSeparator(), hundredths % 100);
}

void TrackUI::Awake() {
    Instance = this;
    // Leave pauses the audio before a retry and ReloadScene does not turn it back on, so the sound
    // of the reloaded scene depends on this method.
    cd::Time::SetTimeScale(1.0f);
    SetActive(pausePanel, false);
    cd::AudioListener::SetPause(false);
    // Each handler captures its own button, because Exit finds the menu window by the button's
    // position in this list.
    for (auto& b : exitButtons)
        if (cd::Button* button = b.get()) button->onClick.Subscribe(this, [this, button] { Exit(button); });
}

void TrackUI::SendTrackEvent(const char* what) const {
    cd::Analytics::CustomEvent(fmt::format("Track {}: {}", Game::GameData::CurrentProfile().StartTrackId(), what));
}

void TrackUI::RefreshCash() { SetText(cash, Money(Game::GameData::CurrentProfile().Money())); }

void TrackUI::UpdateTimer(float seconds) { SetText(timer, SecondsToTime(seconds)); }

void TrackUI::UpdateCheckpoints(const std::string& text) { SetText(checkpoints, text); }

void TrackUI::ShowStartTrackPanel(const std::string& trackName, float requiredTime, float bestTime, int reward) {
    SetActive(stats, false);
    SetActive(StartTrackPanel, true);
    SetText(StartTrackName, trackName);
    SetText(StartRequiredTime, TimeLine("Track_RequiredTime", requiredTime));
    SetText(StartBestTime, TimeLine("Track_BestTime", bestTime));
    SetText(StartReward, Money(reward));
}

void TrackUI::RunTrack() {
    if (auto* mission = Mission()) mission->StartTrack();
    SetActive(StartTrackPanel, false);
    SetActive(stats, true);
    RefreshCash();
}

// The extension is paid for with a video, so without a network the run fails at once and no offer
// opens. ShowFailPopup and ExtensionGranted undo the audio pause.
void TrackUI::ShowAddTimePopup() {
    cd::AudioListener::SetPause(true);
    if (!cd::Device::IsNetworkReachable()) {
        if (auto* mission = Mission()) mission->FailTrack();
        return;
    }
    SetActive(AddTimePopup, true);
    offerOpen_ = true;
    countdown_ = kCountdownSeconds;
    StartCountdown();
}

// Does not reset countdown_, so a countdown stopped at 3 resumes at 3 instead of starting again
// from 5.
void TrackUI::StartCountdown() { countdownRoutine = StartCoroutine(Countdown()); }

// Shows 5, 4, 3, 2, 1 for one real second each, then fails the run.
cd::Routine TrackUI::Countdown() {
    // Real time: the game stands frozen while the offer is open.
    while (countdown_ > 0) {
        SetText(AddTimeText,
                Utils::FormatText(Localizator::GetString("Track_AddTime_Text"), std::to_string(countdown_)));
        co_await cd::WaitForSecondsRealtime(1.0);
        --countdown_;
    }
    countdownRoutine = {};
    // Closed before the run fails, so that ExtensionGranted ignores a reward arriving late.
    offerOpen_ = false;
    SetActive(AddTimePopup, false);
    if (auto* mission = Mission()) mission->FailTrack();
}

void TrackUI::AddTimeButton() {
    SendTrackEvent("AddTimeButton");
    // Stopped before the video is requested, or the countdown could fail the run while the player
    // is watching.
    StopCoroutine(countdownRoutine);
    countdownRoutine = {};
    // The callback may come after this component is gone, so it holds a Ref and checks it first.
    bool asked = AdsController::Instance && AdsController::Instance->ShowRewarded([self = cd::Ref<TrackUI>(this)] {
        if (self) self->ExtensionGranted();
    });
    // No video is coming: the offer stays, and so does its countdown, or the game would stand
    // frozen for good.
    if (!asked && offerOpen_) StartCountdown();
}

void TrackUI::ExtensionGranted() {
    if (!offerOpen_) return;  // one extension per time-out
    offerOpen_ = false;
    StopCoroutine(countdownRoutine);
    countdownRoutine = {};
    cd::AudioListener::SetPause(false);
    SetActive(AddTimePopup, false);
    if (auto* mission = Mission()) mission->AddTimeAndContinue();
}

void TrackUI::ShowFailPopup(const std::string& trackName, float requiredTime, int reward) {
    cd::AudioListener::SetPause(false);
    SetActive(FailTrackPopup, true);
    SetText(fail_trackname_text, trackName);
    SetText(fail_required_text, TimeLine("Track_RequiredTime", requiredTime));
    SetText(fail_reward_text, Money(reward));
}

void TrackUI::ShowFinishPopup(const std::string& trackName, float currentTime, float bestTime, int reward,
                              bool new_record) {
    RefreshCash();
    SetActive(FinishTrackPopup, true);
    SetText(finish_trackname_text, trackName);
    SetText(finish_reward_text, Money(reward));
    // Filled in now but brought forward only by DoubleRewardGranted: a reward of 500 puts 500 in
    // one text and 1000 in the other.
    SetText(finish_rewardx2_text, Money(reward * 2));
    SetActive(NewRecord, new_record);
    SetActive(NoRecord, !new_record);
    if (new_record) {
        SetText(finish_record_text, TimeLine("Track_NewRecord", currentTime));
    } else {
        SetText(finish_current_text, TimeLine("Track_CurrentTime", currentTime));
        SetText(finish_best_text, TimeLine("Track_BestTime", bestTime));
    }
    // A rewarded video needs the network, so the button is not offered without one.
    if (!cd::Device::IsNetworkReachable()) SetActive(DoubleRewardButton, false);
}

void TrackUI::DoubleReward() {
    if (!AdsController::Instance) return;
    AdsController::Instance->ShowRewarded([self = cd::Ref<TrackUI>(this)] {
        if (self) self->DoubleRewardGranted();
    });
}

void TrackUI::DoubleRewardGranted() {
    if (rewardDoubled_) return;  // two videos in flight must not pay three times
    // Set before paying and not cleared again, so it holds for the life of this component.
    rewardDoubled_ = true;
    SendTrackEvent("DoubleReward");
    SetActive(DoubleRewardButton, false);
    SetActive(finish_reward_text, false);
    SetActive(finish_rewardx2_text, true);
    // Adds the plain reward once more, which together with the first payment makes the doubled
    // sum. The money display is refreshed afterwards to include it.
    if (auto* mission = Mission()) mission->AddReward();
    RefreshCash();
}

void TrackUI::Continue() {
    if (auto* mission = Mission()) mission->NextTrack();
}

// The audio stays paused through the advert and the load; the menu load or the next Awake resumes
// it. The time scale is restored because Pause may have left it at 0.
void TrackUI::Leave(const char* event) {
    SendTrackEvent(event);
    cd::AudioListener::SetPause(true);
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
    cd::Time::SetTimeScale(1.0f);
}

void TrackUI::Retry() {
    Leave("Retry");
    Game::SceneLoader::ReloadScene();
}

void TrackUI::OnMenuClicked() {
    Leave("Exit");
    Game::SceneLoader::LoadMenu();
}

void TrackUI::Pause() {
    cd::Time::SetTimeScale(0.0f);
    SetActive(pausePanel, true);
    SetActive(exitIcons, false);
    SetActive(exitPanel, true);
    cd::AudioListener::SetPause(true);
}

void TrackUI::UnPause() {
    cd::Time::SetTimeScale(1.0f);
    SetActive(pausePanel, false);
    cd::AudioListener::SetPause(false);
}

void TrackUI::Back() { UnPause(); }

// Only notes which window the menu should open; OnMenuClicked does the leaving. Buttons and
// windowTypes are matched by position, so the third button takes windowTypes[2], and a button
// beyond the end of that list leaves the next window unchanged.
void TrackUI::Exit(cd::Button* sender) {
    auto at = std::find(exitButtons.begin(), exitButtons.end(), sender);
    if (at == exitButtons.end()) return;
    if (exitImage && sender->image()) exitImage->SetSprite(sender->image()->sprite());
    SetActive(exitIcons, false);
    SetActive(exitPanel, true);
    auto index = static_cast<size_t>(at - exitButtons.begin());
    if (index < windowTypes.size()) Game::GameData::SetNextWindow(windowTypes[index]);
}

CD_REGISTER_COMPONENT(TrackUI);
CD_REGISTER_ACTION(TrackUI, RunTrack);
CD_REGISTER_ACTION(TrackUI, AddTimeButton);
CD_REGISTER_ACTION(TrackUI, DoubleReward);
CD_REGISTER_ACTION(TrackUI, Continue);
CD_REGISTER_ACTION(TrackUI, Retry);
CD_REGISTER_ACTION(TrackUI, OnMenuClicked);
CD_REGISTER_ACTION(TrackUI, Pause);
CD_REGISTER_ACTION(TrackUI, UnPause);
CD_REGISTER_ACTION(TrackUI, Back);

}  // namespace UI
