/*
 * Checks the in-game window: its counters, pausing, leaving and the play-time events. Each test
 * gets its own resources folder, in which the real interface template and texts join small
 * progress fixtures, and an engine started on it. Spawn() puts the window into the scene, offline
 * or online, and the tests then tap its buttons by path. The results are read from the window, the
 * global time scale and audio pause, the profile and the analytics kept in memory.
 */
#include "ui/windows/game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/collectable_object.h"
#include "game/game_data.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/services/analytics.h"
#include "platform/ui/event_system.h"
#include "scene_flow/session_data.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using UI::Windows::Game;
using UI::Windows::WindowType;

// The game's free-ride interface template and localisation over the progress fixtures, whose city
// 1 counts 3 cameras, 1998 map fragments and 40 car parts. Frames of 0.1 s.
class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        namespace fs = std::filesystem;
        fs::copy(FixturesDir() / "progress/resources", dir.path(), fs::copy_options::recursive);
        fs::create_directories(dir / "templates");
        // fs::copy throws when the target file exists, so the progress fixtures must not bring a
        // GameUI.json of their own.
        fs::copy(SourceResourcesDir() / "templates/GameUI.json", dir / "templates/GameUI.json");
        fs::copy(SourceResourcesDir() / "localization", dir / "localization");
        // The engine is optional so that it can be made here, after the folder has been filled.
        engine.emplace(EngineOptions{.frameStep = 0.1, .resources = dir.path()});
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        Analytics::UseMemory();
        ::Game::GameData::CurrentProfile().SetCurrentCityId(1);
    }
    void TearDown() override {
        // Ends the engine while the console log is still off and before dir, a member, is removed.
        engine.reset();
        Log::SetConsoleEnabled(true);
    }

    Game* Spawn(bool online = false) {
        // The session object is what makes the window an online one, so it is in the scene before
        // the template is instantiated.
        if (online) GameObject::Create("Session")->AddComponent<::Game::SessionData>()->Multiplayer = true;
        Templates::Instantiate("GameUI");
        engine->Step();
        // Null when no window came up, so callers assert the result before using it.
        return Game::Instance.get();
    }
    static bool Tap(const std::string& path) {
        GameObject* go = SceneManager::GetActiveScene()->Find(path);
        EXPECT_TRUE(go) << path;
        // The tap goes to a point on the screen, the centre of the object, so something lying on
        // top can take it. A missing object is reported above and gives false instead of a crash.
        return go && EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*go))).clicked;
    }
    static std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (auto& e : Analytics::Recorded()) names.push_back(e.name);
        return names;
    }

    TempDir dir;
    std::optional<Engine> engine;
};

TEST_F(GameWindowTest, CountsGroupTheCollectedNumberOnlyAndEveryCollectionRefreshesThemAll) {
    auto& profile = ::Game::GameData::CurrentProfile();
    auto& city = profile.CurrentCity();
    // The profile is filled before Spawn(), so the first texts already have to show these values.
    for (int i = 0; i < 1234; ++i) city.MapCollectedArr()[i] = true;
    profile.SetMoney(45678);
    Game* game = Spawn();
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->IsShown()) << "the in-game window keeps its canvas";
    EXPECT_EQ(game->cash->text(), "45,678");
    // The collected number gets a thousands separator, the total does not: 1,234 but 1998.
    EXPECT_EQ(game->maps->text(), "1,234/1998");
    EXPECT_EQ(game->cams->text(), "0/3");
    EXPECT_FALSE(game->players->gameObject()->parent()->activeSelf()) << "offline: no player count";

    // Nothing is stepped between these changes and the checks, so only the event below can have
    // refreshed the texts. It carries a null object, which means that the window must read the
    // counts from the profile.
    city.CamsCollectedArr()[2] = true;
    city.CarCollectedArr()[0] = true;
    profile.SetMoney(50000);
    ::Game::CollectableObject::OnCollected.Invoke(nullptr);
    EXPECT_EQ(game->cash->text(), "50,000");
    EXPECT_EQ(game->cams->text(), "1/3");
    EXPECT_EQ(game->cars->text(), "1/40");
}

TEST_F(GameWindowTest, PauseStopsTimeOfflineOnlyButAlwaysPausesTheAudio) {
    // The offline round comes first, then the online one, both in the same scene and engine.
    for (bool online : {false, true}) {
        Game* game = Spawn(online);
        ASSERT_TRUE(game);
        EXPECT_EQ(game->players->gameObject()->parent()->activeSelf(), online);
        EXPECT_EQ(game->cams->gameObject()->parent()->activeSelf(), !online);
        EXPECT_TRUE(Tap("GameUI/PauseButton"));
        // Online the world goes on during a pause, so the scale stays 1; offline it drops to 0.
        EXPECT_EQ(Time::timeScale(), online ? 1.0f : 0.0f) << (online ? "online" : "offline");
        EXPECT_TRUE(AudioListener::pause());
        EXPECT_TRUE(game->pausePanel->activeInHierarchy());
        EXPECT_TRUE(Tap("GameUI/PausePanel/Resume"));
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(AudioListener::pause());
        EXPECT_FALSE(game->pausePanel->activeInHierarchy());
        // Window and session must both be gone before the next round, or Spawn() would meet the
        // old ones. The step lets the destruction take effect.
        Destroy(game->gameObject());
        if (auto* s = SceneManager::FindObjectOfType<::Game::SessionData>()) Destroy(s->gameObject());
        engine->Step();
    }
}

TEST_F(GameWindowTest, AnExitChoiceRecordsTheDestinationAndLeavingResumesTheAudio) {
    Game* game = Spawn();
    ASSERT_TRUE(game);
    Tap("GameUI/PauseButton");
    // The pause overlay covers the stats: the pause button takes no tap now.
    EXPECT_FALSE(Tap("GameUI/PauseButton"));
    EXPECT_TRUE(Tap("GameUI/PausePanel/ExitIcons/ToCareer"));
    // The destination is recorded on the choice itself, before it is confirmed. Going back and
    // choosing again overwrites it, as the Map check below shows.
    EXPECT_EQ(::Game::GameData::NextWindow(), WindowType::Career);
    EXPECT_EQ(game->exitImage->sprite(), "nav_career");
    EXPECT_TRUE(game->exitPanel->activeInHierarchy());
    EXPECT_FALSE(game->exitIcons->activeInHierarchy());
    EXPECT_TRUE(Tap("GameUI/PausePanel/ExitPanel/Back"));
    EXPECT_TRUE(game->exitIcons->activeInHierarchy());
    EXPECT_TRUE(game->pausePanel->activeInHierarchy()) << "back to the choice; the overlay stays";
    EXPECT_TRUE(Tap("GameUI/PausePanel/ExitIcons/ToMap"));
    EXPECT_EQ(::Game::GameData::NextWindow(), WindowType::Map);

    // Leaving from the paused game: time and audio run again for the menu.
    EXPECT_TRUE(Tap("GameUI/PausePanel/ExitPanel/Confirm"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause()) << "the menu must not stay silent";
    // Two choices and one confirmation leave a single event. It says Garage although the
    // destination chosen last was Map.
    EXPECT_EQ(Events(), (std::vector<std::string>{"FreeRide map 1: Garage"}));
}

TEST_F(GameWindowTest, TenMinutesInTheCityReportExactlyFourPlayTimes) {
    Spawn(true);
    Time::SetTimeScale(0.0f);  // real time counts, paused or not
    // One second beyond the last mark at 600. The full list is compared, so a repeated mark or one
    // for another minute would fail the test.
    engine->RunSeconds(10 * 60 + 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "FreeRide map 1: Mode Multiplayer Playtime 60 sec",
                            "FreeRide map 1: Mode Multiplayer Playtime 180 sec",
                            "FreeRide map 1: Mode Multiplayer Playtime 300 sec",
                            "FreeRide map 1: Mode Multiplayer Playtime 600 sec",
                        }));
}

}  // namespace
}  // namespace cd::test
