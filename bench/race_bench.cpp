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

#include "bench_support.h"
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

void BM_City0Frame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    const Form form = static_cast<Form>(state.range(0));
    if (!bench::DriveCity0Loop(state, engine)) return;

    Game::MissionController* mission = Game::MissionController::Instance.get();
    if (form == kBare) {
        for (auto* route : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true))
            route->gameObject()->SetActive(false);
        UI::WaypointWidget::Instance->gameObject()->SetActive(false);
    } else if (form == kRace) {
        bench::StartTrack0(*mission);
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
