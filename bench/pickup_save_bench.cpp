// The frames in which the player's car drives into money pick-ups, with a large stored profile (20
// cities x 2,000 collectables of each kind, about 900 KB) in a file-backed store: the trigger, the
// collection, the profile saves and the preferences flush, all as the game runs them.
//
// Each repetition is one ride from a fresh start (engine, store, profile loaded): its pick-ups are
// timed as they come, the first ones included, and nothing waits for the writer thread between
// them, so a write still running when the next pick-up comes is part of what is measured. With
// `paced`, the frames between two pick-ups keep a phone's 60 frames a second (the main thread
// sleeps out each frame, as a real frame waits for the display); without it they run back to
// back, the harder case for the writer. Reported over every pick-up of every ride: the frame's
// wall clock and the main thread's processor time (p50, p99), the first pick-up of a ride apart,
// and frames over 1/60 s. Run it pinned to one core (taskset -c N) to see what a phone with few
// cores sees: there the writer thread competes with the main thread for the core.
// The store folder is CITYDRIVE_BENCH_DIR or the current folder (/tmp may be memory, where a disk
// sync costs nothing).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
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
constexpr int kPickUps = 12;     // a ride's pick-ups, one per timed frame
constexpr int kRides = 10;       // the repetitions
constexpr int kIdleFrames = 20;  // a third of a second of driving between two pick-ups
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

struct Samples {
    std::vector<double> wallMs, cpuMs, firstCpuMs, firstWallMs;
};

// One ride: a fresh engine and store, the profile filled and saved, then kPickUps pick-ups as they
// come. Appends each pick-up frame's times to `out`; false when a frame did not collect exactly one.
bool Ride(const bench::BenchDir& dir, bool fileBacked, bool paced, Samples& out, double& profileBytes) {
    EngineOptions options;
    options.frameStep = 0.02;  // one physics step a frame: every timed frame runs the trigger
    Engine engine(options);
    std::filesystem::remove(dir.path() / "prefs.json");
    if (fileBacked) Preferences::Use(std::make_shared<PreferencesStore>(dir.path() / "prefs.json"));
    FillProfile();
    Game::GameData::Save();
    Preferences::WaitForWrites();  // the loading of a ride, before the first frame of driving
    profileBytes = static_cast<double>(Preferences::GetString(Game::GameData::key).size());

    for (int i = 0; i < kPickUps; ++i) MoneyPickUp(i);
    GameObject* car = PlayerCar();
    auto* rb = car->GetComponent<Rigidbody>();
    int collected = 0;
    Game::CollectableObject::OnCollected.Subscribe(car, [&](Game::CollectableObject*) { ++collected; });
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    auto next = Clock::now();
    auto idle = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            engine.Step();
            if (paced) {
                next += frame;
                std::this_thread::sleep_until(next);
            }
        }
    };
    idle(kIdleFrames);
    for (int i = 0; i < kPickUps; ++i) {
        rb->MovePosition({static_cast<float>(i) * kSpacing, 1, 0});
        const int before = collected;
        const double cpuStart = ThreadCpuMs();
        auto start = Clock::now();
        engine.Step();
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpu = ThreadCpuMs() - cpuStart;
        if (collected != before + 1) return false;
        out.wallMs.push_back(wall);
        out.cpuMs.push_back(cpu);
        if (i == 0) {
            out.firstWallMs.push_back(wall);
            out.firstCpuMs.push_back(cpu);
        }
        if (paced) next = start + frame;
        idle(kIdleFrames);
    }
    Preferences::WaitForWrites();
    return true;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

void BM_PickUpRide(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    bench::BenchDir dir{"pickup-bench"};
    // Argument "file" 0: the same frames with the store in memory, the floor the save path adds to.
    const bool fileBacked = state.range(0) != 0;
    const bool paced = state.range(1) != 0;
    Samples all;
    double profileBytes = 0;
    for (auto _ : state) {
        const size_t before = all.wallMs.size();
        if (!Ride(dir, fileBacked, paced, all, profileBytes)) {
            state.SkipWithError("a pick-up frame did not collect exactly one pick-up");
            break;
        }
        double rideMs = 0;
        for (size_t i = before; i < all.wallMs.size(); ++i) rideMs += all.wallMs[i];
        state.SetIterationTime(rideMs / 1e3 / kPickUps);  // the mean pick-up frame of this ride
    }
    if (all.wallMs.empty()) return;
    state.counters["p50_ms"] = Percentile(all.wallMs, 0.50);
    state.counters["p99_ms"] = Percentile(all.wallMs, 0.99);
    state.counters["cpu_p50_ms"] = Percentile(all.cpuMs, 0.50);
    state.counters["cpu_p99_ms"] = Percentile(all.cpuMs, 0.99);
    state.counters["first_ms"] = Mean(all.firstWallMs);
    state.counters["first_cpu_ms"] = Mean(all.firstCpuMs);
    state.counters["over_16.7ms"] = static_cast<double>(
        std::count_if(all.wallMs.begin(), all.wallMs.end(), [](double ms) { return ms > 1000.0 / 60.0; }));
    state.counters["pickups"] = static_cast<double>(all.wallMs.size());
    state.counters["profile_KB"] = profileBytes / 1024.0;
}
BENCHMARK(BM_PickUpRide)
    ->ArgNames({"file", "paced"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(kRides)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
