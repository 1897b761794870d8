// A frame of the shipped city City_0 in three forms, with the same traffic, pick-ups and props and
// the player's car driving the same loop round the city:
//   bare       no routes and no waypoint marker (the city as free ride had it before races);
//   free_ride  as it ships for free ride: both free-ride loops and the marker;
//   race       a career track under way on top of the same city: its route, the marker, the race
//              interface updating its timer every frame and the run's clock.
// A real track run also removes the pick-ups, the cameras and the traffic, which makes its frame
// cheaper than free ride; that would flatter the race, so here they stay and only the race's own
// work is added.
#include <benchmark/benchmark.h>

#include <memory>

#include "configs/track_data.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"
#include "race/track_ui.h"
#include "race/waypoint_widget.h"
#include "utils/configs/config_loader.h"

namespace cd {
namespace {

enum Form { kBare, kFreeRide, kRace };

void SetUpRace(Game::MissionController& mission) {
    // Track 0 with a limit the benchmark never reaches, set up as the controller does but with
    // nothing removed.
    auto track = std::make_shared<Configs::TrackData>(*Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0));
    track->RequiredTime = 1e9f;
    Templates::Instantiate("TrackUI");
    mission.trackData = track;
    for (auto* route : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true)) {
        bool run = route->IsTrack && route->TrackId == 0;
        if (run) mission.checkPoints = route;
        route->gameObject()->SetActive(run);
    }
    UI::TrackUI::Instance->ShowStartTrackPanel(track->TrackName, track->RequiredTime, 0, track->Reward);
    UI::TrackUI::Instance->RunTrack();
}

void BM_City0Frame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    const Form form = static_cast<Form>(state.range(0));
    Game::GameData::CurrentProfile().SetIsStartTrack(false);
    if (!SceneManager::LoadScene("City_0")) {
        state.SkipWithError("City_0 did not load");
        return;
    }
    engine.RunFrames(4 * 60);  // the car spawned, the scene ready, the traffic under way

    // The player's car drives the traffic's loop, the same way in every form.
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    GameObject* loop = SceneManager::GetActiveScene()->Find("Roads/Loop");
    if (!car || !loop) {
        state.SkipWithError("no player car or road loop");
        return;
    }
    std::vector<GameObject*> nodes;
    for (auto& n : loop->children()) nodes.push_back(n.get());
    auto* driver = car->gameObject()->AddComponent<VehicleAiDriver>();
    driver->cruiseSpeed = 80;
    driver->SetWaypoints(nodes, 1);

    Game::MissionController* mission = Game::MissionController::Instance.get();
    if (form == kBare) {
        for (auto* route : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true))
            route->gameObject()->SetActive(false);
        UI::WaypointWidget::Instance->gameObject()->SetActive(false);
    } else if (form == kRace) {
        SetUpRace(*mission);
    }
    engine.RunFrames(60);

    for (auto _ : state) engine.Step();
    state.counters["objects"] = static_cast<double>(Object::LiveCount());
    state.counters["racing"] = mission->trackStarted ? 1 : 0;
}
BENCHMARK(BM_City0Frame)
    ->ArgName("form")
    ->Arg(kBare)
    ->Arg(kFreeRide)
    ->Arg(kRace)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
