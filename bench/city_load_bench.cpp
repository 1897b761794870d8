// What the cities' meshes cost a headless run, which never opens a mesh file: the scenes only name
// them, and the cars, pursuers and wheels are more objects to load and to walk every frame.
//   BM_LoadCity   loading a shipped city scene as free ride, up to its first frame (the car not yet
//                 spawned): the scene file read, its objects and components made and woken;
//   BM_City0Frame a frame of City_0 with the player's car driving the traffic's loop.
// Set CITYDRIVE_BENCH_RESOURCES to another resources folder (e.g. one from an older commit,
// `git archive COMMIT resources | tar -x -C DIR`) to measure the same code on that content.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_support.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace cd {
namespace {

EngineOptions Options() {
    EngineOptions o;
    if (const char* dir = std::getenv("CITYDRIVE_BENCH_RESOURCES"))
        o.resources = std::filesystem::path(dir) / "resources";
    return o;
}

const char* const kScenes[] = {"City_0", "City_1", "City_Online"};

void BM_LoadCity(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const char* scene = kScenes[state.range(0)];
    state.SetLabel(scene);
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine engine(Options());
            Game::GameData::CurrentProfile().SetIsStartTrack(false);
            state.ResumeTiming();
            if (!SceneManager::LoadScene(scene)) {
                state.SkipWithError("the scene did not load");
                return;
            }
            engine.Step();
            state.PauseTiming();
            state.counters["objects"] = static_cast<double>(Object::LiveCount());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCity)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_City0Frame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine(Options());
    if (!bench::DriveCity0Loop(state, engine)) return;
    engine.RunFrames(60);
    for (auto _ : state) engine.Step();
    state.counters["objects"] = static_cast<double>(Object::LiveCount());
}
BENCHMARK(BM_City0Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
