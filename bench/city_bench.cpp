// A whole free-ride frame of a big city: collectables with their trigger volumes, speed cameras
// with their waiting pursuers, moving props, AI traffic and the player's car driving a loop through
// the pick-ups. "scale" multiplies every count (2,000 collectables, 100 cameras, 200 movers and 50
// traffic cars at scale 1) and the city's area with it, so the density stays the same.
//
// The preferences store is a real file (under $CITYDRIVE_BENCH_DIR or the current folder), so every
// pick-up saves the profile as the game does. The frame time is wall time: a save that waits for
// the disk counts. BM_CityFrame is the frame as it comes while the player drives a loop: most
// frames collect nothing ("collected" says how many did; "pickup_frame_us" is the mean of those,
// "other_frame_us" that of the rest). BM_CityPickUpFrame is the frame that collects, in every
// timed frame: the player's car is put onto a pick-up that is still there before each one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "game/collectable_money_object.h"
#include "game/collectable_object.h"
#include "game/container_collectable_trigger.h"
#include "game/game_data.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "game/speed_cam.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/animator.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "props/move_position.h"
#include "props/rotate_game_obj.h"
#include "props/tween_rotation.h"
#include "scaled_city.h"

namespace cd {
namespace {

using bench::Build;
using bench::City;

void BM_CityFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    bench::BenchDir dir{"city-bench"};
    Engine engine;
    Preferences::Use(std::make_shared<PreferencesStore>(dir.path() / "prefs.json"));
    const int scale = static_cast<int>(state.range(0));
    City city = Build(scale);
    engine.RunFrames(120);  // everything started, the traffic under way
    int collected = 0;
    Game::CollectableObject::OnCollected.SubscribeUnowned([&](Game::CollectableObject*) { ++collected; });
    using Clock = std::chrono::steady_clock;
    double pickupSeconds = 0, otherSeconds = 0;
    int pickupFrames = 0;
    for (auto _ : state) {
        int before = collected;
        auto t0 = Clock::now();
        engine.Step();
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (collected != before) {
            pickupSeconds += seconds;
            ++pickupFrames;
        } else {
            otherSeconds += seconds;
        }
    }
    // The last pick-up's save may still be on the store's writer thread.
    if (!Preferences::WaitForWrites()) state.SkipWithError("a save failed");
    if (collected > 0 && !std::filesystem::exists(dir.path() / "prefs.json"))
        state.SkipWithError("the pick-ups saved nothing");
    const auto otherFrames = static_cast<double>(state.iterations()) - pickupFrames;
    state.SetComplexityN(scale);
    state.counters["objects"] = static_cast<double>(Object::LiveCount());
    state.counters["collected"] = collected;
    state.counters["city_m"] = city.side;
    state.counters["pickup_frame_us"] = pickupFrames ? pickupSeconds / pickupFrames * 1e6 : 0.0;
    state.counters["other_frame_us"] = otherFrames > 0 ? otherSeconds / otherFrames * 1e6 : 0.0;
    Preferences::Use(nullptr);  // done with the file before its folder goes
}
BENCHMARK(BM_CityFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oAuto);

void BM_CityPickUpFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    bench::BenchDir dir{"city-bench"};
    EngineOptions options;
    options.frameStep = 0.02;  // one physics step a frame, so every timed frame runs the triggers
    Engine engine(options);
    Preferences::Use(std::make_shared<PreferencesStore>(dir.path() / "prefs.json"));
    const int scale = static_cast<int>(state.range(0));
    City city = Build(scale);
    engine.RunFrames(120);
    int collected = 0;
    Game::CollectableObject::OnCollected.SubscribeUnowned([&](Game::CollectableObject*) { ++collected; });
    size_t next = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The next pick-up still standing, far from the loop the car drives (every other row).
        while (next < city.pickUps.size() && !Ref<GameObject>(city.pickUps[next])->activeSelf()) ++next;
        if (next == city.pickUps.size()) {
            state.SkipWithError("out of pick-ups");
            break;
        }
        city.player->transform()->SetPosition(city.pickUps[next++]->transform()->position() + glm::vec3(0, 0.2f, 0));
        int before = collected;
        auto t0 = Clock::now();
        engine.Step();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (collected == before) {
            state.SkipWithError("a timed frame collected nothing");
            break;
        }
    }
    if (!Preferences::WaitForWrites()) state.SkipWithError("a save failed");
    state.counters["collected"] = collected;
    state.counters["frames"] = static_cast<double>(state.iterations());
    state.SetComplexityN(scale);
    Preferences::Use(nullptr);
}
BENCHMARK(BM_CityPickUpFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oAuto);

// Setting up the city: every collectable asks for its id and reads its flag when it wakes.
void BM_CitySetUp(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine engine;
            state.ResumeTiming();
            Build(scale);
            engine.Step();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(scale);
}
BENCHMARK(BM_CitySetUp)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
