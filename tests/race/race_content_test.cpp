/*
 * Loads the game's real city scenes and checks that they are set up to match the track and city
 * configs. LoadCity writes the wish for a race or a free ride into the player's profile and then
 * loads the scene, which reads it while setting up. The loops go over whatever configs exist, so a
 * new track or city is covered without a change here.
 */
#include <gmock/gmock.h>

#include "ads/game_interstitial.h"
#include "configs/city_data.h"
#include "configs/track_data.h"
#include "game/collectable_object.h"
#include "platform/services/remote_settings.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/waypoint_widget.h"
#include "race_fixture.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using Utils::Configs::ConfigLoader;
using RaceContentTest = RaceTest;

// The profile has to be filled before the load, because the run is set up from it in the scene's
// first frames. The frames run here let the scene come in and the car spawn.
void LoadCity(Engine& engine, const std::string& scene, bool track, int trackId = 0) {
    Game::GameData::CurrentProfile().SetIsStartTrack(track);
    Game::GameData::CurrentProfile().SetStartTrackId(trackId);
    ASSERT_TRUE(SceneManager::LoadScene(scene));
    engine.RunFrames(3);
}

TEST_F(RaceContentTest, EveryCareerTrackRunsFromItsRouteInItsCitysScene) {
    for (auto& track : ConfigLoader::LoadAll<Configs::TrackData>()) {
        SCOPED_TRACE(track->TrackName);
        auto city = ConfigLoader::Load<Configs::CityData>(track->CityID);
        ASSERT_TRUE(city);
        // Opened before the load, so errors logged while the scene is set up count as well.
        LogCapture log;
        LoadCity(engine, city->SceneName(), true, track->id);

        ASSERT_TRUE(Mission() && Mission()->trackData);
        EXPECT_EQ(Mission()->trackData->id, track->id);
        ASSERT_TRUE(Route());
        EXPECT_TRUE(Route()->IsTrack);
        EXPECT_EQ(Route()->TrackId, track->id);
        EXPECT_GE(Route()->totalCheckpoints, 10) << "a course, not a sprint to one gate";
        auto* points = Route()->GetComponent<Game::CheckPointsContainer>();
        // Starts at 1 because each point is measured from the one before it.
        for (int i = 1; i < points->Count(); ++i)
            EXPECT_LE(glm::length(points->Point(i)->position() - points->Point(i - 1)->position()), 60.0f + 1e-3f);
        auto* player = VehicleRegistry::ActivePlayerVehicle();
        ASSERT_NE(player, nullptr);
        // Exact equality: the car must be placed on the route's first point, not merely near it.
        EXPECT_EQ(player->transform()->position(), Route()->FirstCheckPointTransform()->position());
        EXPECT_TRUE(Shown(Ui()->StartTrackPanel));
        EXPECT_EQ(TextOf(Ui()->StartTrackName), track->TrackName);

        // Passing true takes in inactive objects too, so pick-ups that are merely switched off
        // would fail this.
        EXPECT_TRUE(SceneManager::FindObjectsOfType<Game::CollectableObject>(true).empty())
            << "no pick-ups or cameras in a race";
        EXPECT_EQ(SceneManager::FindObjectOfType<TrafficSpawner>(true), nullptr);
        int tracks = 0;
        // Without that argument only active routes are found, so the other tracks' routes may
        // exist as long as they are off.
        for (auto* r : SceneManager::FindObjectsOfType<Game::CheckPointsMode>()) tracks += r->IsTrack;
        EXPECT_EQ(tracks, 1) << "only the track's own route runs";
        for (auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

TEST_F(RaceContentTest, EachCityRunsItsFreeRideLoopsAndPacesInterstitials) {
    for (auto& city : ConfigLoader::LoadAll<Configs::CityData>()) {
        SCOPED_TRACE(city->SceneName());
        // Set before the load, like the request for a track.
        Game::GameData::CurrentProfile().SetCurrentCityId(city->Id());
        LoadCity(engine, city->SceneName(), false);

        auto* pacer = SceneManager::FindObjectOfType<Interstitials::GameInterstitial>(true);
        ASSERT_NE(pacer, nullptr) << "the in-game interstitial pacer";
        ASSERT_TRUE(pacer->window);
        EXPECT_FALSE(pacer->window->activeSelf());
        EXPECT_EQ(pacer->timerKey, "{0}");
        EXPECT_TRUE(pacer->isActiveAndEnabled());

        int loops = 0;
        for (auto* r : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true)) {
            // In free ride the loops are on and the track routes off, the reverse of what a race
            // expects.
            EXPECT_EQ(r->gameObject()->activeSelf(), !r->IsTrack) << r->gameObject()->name();
            loops += !r->IsTrack;
        }
        EXPECT_GE(loops, 2);
        ASSERT_TRUE(UI::WaypointWidget::Instance);
        // The widget has to point at the next gate of the route the mission controller has chosen.
        EXPECT_EQ(UI::WaypointWidget::Instance->Target.get(), Route()->CurrCheckPointTransform()->gameObject());
        EXPECT_FALSE(SceneManager::FindObjectsOfType<Game::CollectableObject>().empty());
    }
}

TEST_F(RaceContentTest, TheMenuAsksTheRemoteGateForAnInterstitialOnItsFirstStart) {
    // The overrides and the ad service have to be in place before the menu loads. With no start
    // delay, the request is due within the two frames run below.
    RemoteSettings::Override("ads_show_global", true);
    RemoteSettings::Override("ads_start_delay", 0.0);
    Ads();
    ASSERT_TRUE(SceneManager::LoadScene("1_Menu"));
    engine.RunFrames(2);
    auto kinds = AdService::RequestKinds();
    // Exactly one: a second request in those frames would be as wrong as none.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "interstitial"), 1);
}

}  // namespace
}  // namespace cd::test
