// The frame in which the player's car drives into a money pick-up, with a large stored profile (20
// cities x 2,000 collectables of each kind, about 900 KB) in a file-backed store: the trigger, the
// collection, the profile saves and the preferences flush, all as the game runs them. Reported: the
// main thread's time for the pick-up frame (wall clock p50 and p99, frames over 1/60 s, and the
// thread's processor time, which other load on the machine does not inflate) and how long after
// the frame began the change was on disk. The store folder is CITYDRIVE_BENCH_DIR or the current
// folder (/tmp may be memory, where a disk sync costs nothing).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bench_support.h"
#include "game/collectable_money_object.h"
#include "game/collectable_object.h"
#include "game/game_data.h"
#include "game/player.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCities = 20;
constexpr int kPerKind = 2000;
constexpr int kCars = 50;
constexpr int kPickUps = 300;    // one per timed frame
constexpr int kIdleFrames = 30;  // half a second of driving between two pick-ups
constexpr float kSpacing = 20.0f;

// Every city with its four flag lists full, about a third of them collected; the current city's
// money pick-ups all still there.
void FillProfile() {
    std::mt19937 rng(7);
    Game::PlayerProfile& p = Game::GameData::CurrentProfile();
    for (int c = 0; c < kCities; ++c) {
        Game::City& city = p.CityStorage()[c];
        for (auto* list :
             {&city.MapCollectedArr(), &city.CamsCollectedArr(), &city.CarCollectedArr(), &city.MoneyCollectedArr()}) {
            list->assign(kPerKind, false);
            for (int i = 0; i < kPerKind; ++i) (*list)[static_cast<size_t>(i)] = rng() % 3 == 0;
        }
        city.SetIsAvailable(c % 4 == 0);
    }
    p.CurrentCity().MoneyCollectedArr().assign(kPerKind, false);
    for (int c = 0; c < kCars; ++c) p.CarStorage()[c].SetEngineLevel(c % 5);
}

GameObject* MoneyPickUp(int i) {
    GameObject* go = GameObject::Create("Money" + std::to_string(i));
    go->SetActive(false);
    go->transform()->SetPosition({static_cast<float>(i) * kSpacing, 1, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({4, 4, 4});
    box->SetIsTrigger(true);
    go->AddComponent<Game::CollectableMoneyObject>();
    go->SetActive(true);
    return go;
}

GameObject* PlayerCar() {
    GameObject* go = GameObject::Create("Player");
    go->transform()->SetPosition({-kSpacing, 1, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    go->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
    go->AddComponent<VehicleCar>();
    go->AddComponent<Game::Player>();
    return go;
}

// The calling thread's processor time: what the frame itself costs, whatever else the machine runs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

void BM_PickUpFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    bench::BenchDir dir{"pickup-bench"};
    EngineOptions options;
    options.frameStep = 0.02;  // one physics step a frame: every timed frame runs the trigger
    {
        Engine engine(options);
        // Argument 0: the same frame with the store in memory, the floor the save path adds to.
        if (state.range(0)) Preferences::Use(std::make_shared<PreferencesStore>(dir.path() / "prefs.json"));
        FillProfile();
        Game::GameData::Save();
        const auto profileBytes = static_cast<double>(Preferences::GetString(Game::GameData::key).size());

        for (int i = 0; i < kPickUps; ++i) MoneyPickUp(i);
        GameObject* car = PlayerCar();
        auto* rb = car->GetComponent<Rigidbody>();
        int collected = 0;
        Game::CollectableObject::OnCollected.Subscribe(car, [&](Game::CollectableObject*) { ++collected; });
        engine.RunFrames(kIdleFrames);

        std::vector<double> frameMs, cpuMs, diskMs;
        int next = 0;
        for (auto _ : state) {
            if (next == kPickUps) {
                state.SkipWithError("out of pick-ups");
                break;
            }
            rb->MovePosition({static_cast<float>(next++) * kSpacing, 1, 0});
            const int before = collected;
            const double cpuStart = ThreadCpuMs();
            auto start = Clock::now();
            engine.Step();
            auto stepped = Clock::now();
            const double cpu = ThreadCpuMs() - cpuStart;
            Preferences::WaitForWrites();  // the writes the frame asked for are on disk when this returns
            auto onDisk = Clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stepped - start).count());
            if (collected != before + 1) {
                state.SkipWithError("the frame did not collect exactly one pick-up");
                break;
            }
            frameMs.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
            cpuMs.push_back(cpu);
            diskMs.push_back(std::chrono::duration<double, std::milli>(onDisk - start).count());
            engine.RunFrames(kIdleFrames);
        }
        if (!frameMs.empty()) {
            state.counters["p50_ms"] = Percentile(frameMs, 0.50);
            state.counters["p99_ms"] = Percentile(frameMs, 0.99);
            state.counters["cpu_p50_ms"] = Percentile(cpuMs, 0.50);
            state.counters["cpu_p99_ms"] = Percentile(cpuMs, 0.99);
            state.counters["over_16.7ms"] = static_cast<double>(
                std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > 1000.0 / 60.0; }));
            state.counters["on_disk_p99_ms"] = Percentile(diskMs, 0.99);
        }
        state.counters["profile_KB"] = profileBytes / 1024.0;
    }
}
BENCHMARK(BM_PickUpFrame)
    ->ArgName("file")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kPickUps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
