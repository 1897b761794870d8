#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ads_controller.h"
#include "game/car_spawner.h"
#include "game/game_data.h"
#include "game/spawner.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/device/device.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_car.h"
#include "race/check_points_container.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"
#include "race/track_ui.h"

namespace cd::test {

struct RouteSpec {
    std::vector<glm::vec3> points;
    bool isTrack = true;
    int trackId = 2;
};

// A small city of a track run on the game's own resources (track 2: "Market Dash", 60 s, reward
// 500), registered as the scene "RaceCity" so a retry can reload it: a camera, the driving and
// the track interface, the car spawner (the player's car 0) and a track run controller with the
// routes of `routes`. A frame is 1/16 s with one physics step, so clocks add up exactly.
class RaceTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 16;
    static constexpr int kFramesPerSecond = 16;

    static EngineOptions Options() {
        EngineOptions o;
        o.frameStep = kFrame;
        return o;
    }

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        Localization::Localizator::SetLanguage(SystemLanguage::English);
        Time::SetFixedDeltaTime(static_cast<float>(kFrame));
        AdServiceSettings ads;
        ads.startSeconds = 0;
        ads.rewardedSeconds = 2;
        AdService::Configure(ads);
        SceneManager::RegisterScene("RaceCity", [this](Scene&) { BuildCity(); });
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // The straight track: the start at the origin, then three gates 20 m apart along +z.
    std::vector<RouteSpec> routes = {{{{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {0, 0, 60}}, true, 2}};

    // Loads the city with a request for the track (none: free ride) and runs its first frame, in
    // which the car is spawned and the run set up. The car is made kinematic, so that the test
    // drives it.
    void Enter(int track = 2) {
        Game::PlayerProfile& profile = Game::GameData::CurrentProfile();
        profile.SetIsStartTrack(track >= 0);
        profile.SetStartTrackId(std::max(track, 0));
        ASSERT_TRUE(SceneManager::LoadScene("RaceCity"));
        engine.Step();  // the scene comes in at the end of this frame
        engine.Step();  // its first frame
        ASSERT_TRUE(Game::CarSpawner::Instance && Game::CarSpawner::Instance->spawned);
        car = Game::CarSpawner::Instance->spawned.get();
        auto* body = car->GetComponent<Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }

    // An advertising controller whose service has started; videos run 2 s of real time.
    AdsController* Ads() {
        auto* ads = GameObject::Create("Ads")->AddComponent<AdsController>();
        ads->Init();
        engine.Step();
        return ads;
    }

    static Game::MissionController* Mission() { return Game::MissionController::Instance.get(); }
    static UI::TrackUI* Ui() { return UI::TrackUI::Instance.get(); }
    static Game::PlayerProfile& Profile() { return Game::GameData::CurrentProfile(); }
    static Game::CheckPointsMode* Route() { return Mission() ? Mission()->checkPoints.get() : nullptr; }

    // Taps the screen where a player would to press the race interface's button at the path
    // ("StartTrackPanel/Run"); true when that button took the tap.
    static bool Tap(const std::string& path) {
        GameObject* go = Ui() ? Ui()->gameObject()->Find(path) : nullptr;
        if (!go) return false;
        EventSystem::TapResult r = EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*go)));
        return r.clicked && r.button == go->GetComponent<Button>();
    }
    static bool Shown(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }
    static std::string TextOf(const Ref<Text>& text) { return text ? text->text() : "<none>"; }

    // Sweeps the car to the point in the next physics step (the frame it runs).
    void DriveTo(glm::vec3 to) {
        car->GetComponent<Rigidbody>()->MovePosition(to);
        engine.Step();
    }
    // Drives through the gate of point i of routes[route], coming from where the car is.
    void Pass(int i, size_t route = 0) {
        glm::vec3 at = routes.at(route).points.at(static_cast<size_t>(i));
        glm::vec3 from = car->transform()->position();
        glm::vec3 along = at - from;
        along.y = 0;
        DriveTo(at + glm::normalize(along) * 5.0f);
    }
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int64_t>(seconds * kFramesPerSecond + 0.5)); }

    static int Events(const std::string& name) {
        int n = 0;
        for (auto& e : Analytics::Recorded()) n += e.name == name;
        return n;
    }

    Engine engine{Options()};
    GameObject* car = nullptr;

private:
    void BuildCity() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        cam->AddComponent<Camera>();
        cam->AddComponent<ChaseCamera>();
        GameObject* ui = GameObject::Create("Interface");
        ui->SetActive(false);
        auto* interfaces = ui->AddComponent<Game::Spawner>();
        interfaces->VehicleCanvas.name = "VehicleCanvas";
        interfaces->GameUI.name = "GameUI";
        interfaces->TrackUI.name = "TrackUI";
        ui->SetActive(true);

        GameObject* spawner = GameObject::Create("CarSpawner");
        spawner->transform()->SetPosition({30, 0, -10});
        spawner->AddComponent<Game::CarSpawner>();

        GameObject* missions = GameObject::Create("Missions");
        missions->SetActive(false);  // configured, then woken, as a scene file does
        missions->AddComponent<Game::MissionController>();
        for (size_t r = 0; r < routes.size(); ++r) {
            GameObject* route = GameObject::Create("Route_" + std::to_string(r), missions);
            route->SetActive(false);
            route->AddComponent<Game::CheckPointsContainer>();
            auto* mode = route->AddComponent<Game::CheckPointsMode>();
            mode->CheckPointTemplate.name = "Checkpoint";
            mode->IsTrack = routes[r].isTrack;
            mode->TrackId = routes[r].trackId;
            for (size_t i = 0; i < routes[r].points.size(); ++i)
                GameObject::Create("P" + std::to_string(i), route)->transform()->SetPosition(routes[r].points[i]);
        }
        missions->SetActive(true);
    }
};

}  // namespace cd::test
