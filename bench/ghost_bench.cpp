// What the ghost costs.
//
// BM_RaceFrame: a frame of a career track under way in the shipped city City_0, set up as the
// race benchmark has it (the route, the marker, the race interface and the clock, with the city's
// traffic, pick-ups and props left in), in three forms:
//   none     the race interface without its ghost component (the race as it was);
//   record   the ghost component recording the run, no ghost to race (a first run);
//   race     recording and a two-minute ghost car driving beside the player (every later run).
// BM_GhostWork: the ghost's own work of one frame alone (a sample of the player's car, a pose
// played back and set on the ghost car), for the share it takes of the frame above.
// BM_GhostFileLoad: a two-minute ghost read from its file and checked, as a track's set-up does;
// BM_GhostFileRead is the bare read of the same file, the floor.
#include <benchmark/benchmark.h>

#include "configs/track_data.h"

#include <cmath>
#include <fstream>
#include <memory>

#include "bench_support.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "race/ghost_car.h"
#include "race/ghost_file.h"
#include "race/ghost_race.h"
#include "race/ghost_recorder.h"
#include "race/ghost_store.h"
#include "race/mission_controller.h"

namespace cd {
namespace {

enum Form { kNone, kRecord, kRace };

// Two minutes round a circle, as a player's run would give it.
Game::GhostRun TwoMinutes(int track, int gates) {
    Game::GhostRecorder recorder;
    auto at = [](double t) {
        Game::GhostPose p;
        p.position = {80.0f * static_cast<float>(std::cos(t / 8)), 0.5f, 80.0f * static_cast<float>(std::sin(t / 8))};
        p.rotation = glm::angleAxis(-static_cast<float>(t / 8), glm::vec3(0, 1, 0));
        return p;
    };
    recorder.Begin(track, at(0));
    for (int i = 1; i <= 120 * 60; ++i) recorder.Advance(static_cast<float>(i / 60.0), at(i / 60.0));
    for (int g = 1; g <= gates; ++g) recorder.PassGate(120.0f * static_cast<float>(g) / static_cast<float>(gates));
    return recorder.Finish(120.0f, at(120.0));
}

void BM_RaceFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    const Form form = static_cast<Form>(state.range(0));
    if (!bench::DriveCity0Loop(state, engine)) return;
    Game::MissionController& mission = *Game::MissionController::Instance;
    bench::StartTrack0(mission, [form](Game::MissionController& m) {
        if (form == kNone) Game::GhostRace::Instance->gameObject()->SetActive(false);
        if (form != kRace) return;
        m.trackData->SetComplete(1);
        m.trackData->SetBestTime(120.0f);
        Game::GhostStore::Save(TwoMinutes(0, m.checkPoints->totalCheckpoints - 1));
    });
    engine.RunFrames(60);

    for (auto _ : state) engine.Step();
    Game::GhostRace* ghost = Game::GhostRace::Instance.get();
    state.counters["ghostCar"] = ghost && ghost->isActiveAndEnabled() && ghost->car() ? 1 : 0;
    state.counters["racing"] = mission.trackStarted ? 1 : 0;
}
BENCHMARK(BM_RaceFrame)
    ->ArgName("form")
    ->Arg(kNone)
    ->Arg(kRecord)
    ->Arg(kRace)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_GhostWork(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    Game::GhostRun ghost = TwoMinutes(0, 16);
    Game::GhostCar* car = Game::GhostCar::Create("Car_0_Game", ghost.PoseAt(0));
    GameObject* player = GameObject::Create("Player");
    Game::GhostRecorder recorder;
    recorder.Begin(0, ghost.PoseAt(0));
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        if (t > 110) {
            t = 0;
            recorder.Begin(0, ghost.PoseAt(0));
        }
        const auto clock = static_cast<float>(t);
        recorder.Advance(clock, {player->transform()->position(), player->transform()->rotation()});
        car->MoveTo(ghost.PoseAt(clock));
    }
    benchmark::DoNotOptimize(recorder.run().poses.size());
}
BENCHMARK(BM_GhostWork);

class GhostFileFixture {
public:
    GhostFileFixture() : dir_("ghost-bench") {
        Game::GhostStore::UseFolder(dir_.path());
        bytes_ = Game::GhostFile::Encode(TwoMinutes(0, 16));
        std::ofstream(Game::GhostStore::FileOf(dir_.path(), 0), std::ios::binary) << bytes_;
    }
    const bench::BenchDir& dir() const { return dir_; }
    size_t size() const { return bytes_.size(); }

private:
    bench::BenchDir dir_;
    std::string bytes_;
};

void BM_GhostFileLoad(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    GhostFileFixture f;
    Configs::TrackData track;  // track 0 with a clock long enough for a two-minute run
    track.id = 0;
    track.RequiredTime = 180;
    for (auto _ : state) {
        Game::GhostStore::UseFolder(f.dir().path());  // forgets what it read
        auto ghost = Game::GhostStore::Load(track, 16);
        if (!ghost) state.SkipWithError("the ghost did not load");
        benchmark::DoNotOptimize(ghost);
    }
    state.counters["bytes"] = static_cast<double>(f.size());
}
BENCHMARK(BM_GhostFileLoad)->Unit(benchmark::kMicrosecond);

void BM_GhostFileRead(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    GhostFileFixture f;
    const auto file = Game::GhostStore::FileOf(f.dir().path(), 0);
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(f.size(), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(f.size());
}
BENCHMARK(BM_GhostFileRead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
