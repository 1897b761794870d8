/*
 * Runs the window shown during play: it fills the counters, opens and closes the pause overlay and
 * leaves for the menu. Pausing touches global state, the time scale and the audio pause, and both
 * UnPause and OnMenuClicked put these back. Choosing an exit only stores the next window and shows
 * the confirmation; OnMenuClicked is what loads the menu. The session's multiplayer flag decides
 * which counters show and whether a pause stops time.
 */
#include "ui/windows/game.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "game/collectable_object.h"
#include "game/game_data.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/network/network.h"
#include "platform/services/analytics.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ui/windows/ref_helpers.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Game);
CD_REGISTER_ACTION(Game, OnMenuClicked);
CD_REGISTER_ACTION(Game, Pause);
CD_REGISTER_ACTION(Game, UnPause);
CD_REGISTER_ACTION(Game, Back);

namespace {

// A missing session counts as offline play.
bool Online() { return ::Game::SessionData::Instance && ::Game::SessionData::Instance->Multiplayer; }

// The object a counter text sits in, shown or hidden as a whole.
void ShowParentOf(const cd::Ref<cd::Text>& text, bool on) {
    if (!text) return;
    // A text without a parent is switched by itself.
    cd::GameObject* parent = text->gameObject()->parent();
    (parent ? parent : text->gameObject())->SetActive(on);
}

std::string Count(int collected, int total) {
    return cd::Culture::Current().Format(collected, "N0") + "/" + std::to_string(total);
}

}  // namespace

void Game::Awake() {
    Instance = this;
    // The time scale and the audio pause are global and may still hold an earlier pause, so the
    // window begins by clearing both.
    UnPause();
    Window::Awake();
    if (cd::Canvas* c = Canvas()) c->SetEnabled(true);
    // Each handler captures its own button, because Exit needs the button's position in
    // exitButtons to choose the destination.
    for (auto& button : exitButtons)
        if (cd::Button* b = button.get()) b->onClick.Subscribe(this, [this, b] { Exit(b); });
    bool online = Online();
    ShowParentOf(cams, !online);
    ShowParentOf(cars, !online);
    ShowParentOf(maps, !online);
    ShowParentOf(players, online);
    UpdateStats();
}

void Game::Start() { StartCoroutine(AnalyticsPlaytime()); }

// Paired with OnDisable, so collecting an object refreshes the counters only while the window is
// enabled.
void Game::OnEnable() { ::Game::CollectableObject::OnCollected.Subscribe(this, &Game::UpdateStats); }

void Game::OnDisable() { ::Game::CollectableObject::OnCollected.Unsubscribe(this); }

void Game::UpdateStats(::Game::CollectableObject*) {
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    SetText(cash, cd::Culture::Current().Format(profile.Money(), "N0"));
    ::Game::City& city = profile.CurrentCity();
    auto data = city.CityData();
    // The city counters are written in online play too, though hidden there, so the current city
    // needs a configuration in both modes.
    if (!data)
        throw std::runtime_error(fmt::format("no configuration for the current city {}", profile.CurrentCityId()));
    SetText(cams, Count(city.CamsCollected(), data->CamsCount()));
    SetText(cars, Count(city.CarCollected(), data->CarCollectables()));
    SetText(maps, Count(city.MapCollected(), data->MapCollectables()));
}

void Game::UpdatePlayersCountText(int playerCount, int maxPlayers) {
    SetText(players, fmt::format("{}/{}", playerCount, maxPlayers));
}

cd::Routine Game::AnalyticsPlaytime() {
    // Real seconds from the window's first frame, so a paused game still counts.
    static constexpr struct {
        // The wait is the gap since the previous report and the other number is the running total:
        // 60, then 60 + 120 = 180, then 180 + 120 = 300, and so on to 1800 + 1800 = 3600.
        double wait;
        int at;
    } kMoments[] = {{60, 60}, {120, 180}, {120, 300}, {300, 600}, {300, 900}, {900, 1800}, {1800, 3600}};
    for (auto& m : kMoments) {
        co_await cd::WaitForSecondsRealtime(m.wait);
        cd::Analytics::CustomEvent(fmt::format("FreeRide map {}: Mode {} Playtime {} sec",
                                               ::Game::GameData::CurrentProfile().CurrentCityId(),
                                               Online() ? "Multiplayer" : "Offline", m.at));
    }
}

void Game::Pause() {
    // Online play keeps its time running behind the overlay; the panels and the audio pause are
    // the same in both modes.
    if (!Online()) cd::Time::SetTimeScale(0.0f);
    SetActive(pausePanel, true);
    SetActive(exitIcons, true);
    SetActive(exitPanel, false);
    cd::AudioListener::SetPause(true);
}

void Game::UnPause() {
    cd::Time::SetTimeScale(1.0f);
    SetActive(pausePanel, false);
    cd::AudioListener::SetPause(false);
}

void Game::Back() {
    SetActive(exitPanel, false);
    SetActive(exitIcons, true);
}

void Game::Exit(cd::Button* sender) {
    // The button's position doubles as the index into windowTypes: the second button gives index 1
    // and so windowTypes[1].
    auto at = std::find_if(exitButtons.begin(), exitButtons.end(), [sender](auto& b) { return b == sender; });
    if (exitImage && sender && sender->image()) exitImage->SetSprite(sender->image()->sprite());
    SetActive(exitIcons, false);
    SetActive(exitPanel, true);
    auto index = static_cast<size_t>(at - exitButtons.begin());
    // windowTypes must reach as far as exitButtons; a button beyond its end throws instead of
    // reading outside the vector.
    if (index >= windowTypes.size())
        throw std::out_of_range(fmt::format("exit button {} has no destination in windowTypes", index));
    ::Game::GameData::SetNextWindow(windowTypes[index]);
}

void Game::OnMenuClicked() {
    if (Online()) cd::Network::LeaveRoom();
    cd::Analytics::CustomEvent(
        fmt::format("FreeRide map {}: Garage", ::Game::GameData::CurrentProfile().CurrentCityId()));
    // The time scale outlives the scene, so a zero left by an offline pause would freeze the
    // menu's scaled time.
    cd::Time::SetTimeScale(1.0f);
    // The pause overlay paused the audio; the menu must not stay silent.
    cd::AudioListener::SetPause(false);
    ::Game::SceneLoader::LoadMenu();
}

}  // namespace UI::Windows
