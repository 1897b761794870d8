// Frame cost, template instancing and scene loading of the engine core.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>

#include "bench_support.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"

namespace cd {
namespace {

// Times four jobs of the engine: a frame over n updating components, instancing a template,
// loading a scene and raising an event. Each benchmark builds its own Engine from Options(), which
// points it at the JSON files that Fixture() writes on first use. Spinner is the load in the first
// three: the frame benchmark adds it in code, while the files name it by type with an angle, so
// its registered name and its Reflect key must match that JSON.
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
    template <class V>
    void Reflect(V& v) {
        v("angle", angle);
    }
};
CD_REGISTER_COMPONENT(Spinner);

// A resources folder with a 1,000-object template and a 5,000-object scene, made once and removed
// when the program ends.
std::filesystem::path Fixture() {
    static const bench::BenchDir dir{"citydrive-engine-bench", std::filesystem::temp_directory_path()};
    // Initialised after dir, whose path it needs; as a static, it writes the files on the first
    // call only.
    static const bool made = [] {
        const std::filesystem::path& root = dir.path();
        std::filesystem::create_directories(root / "templates");
        std::filesystem::create_directories(root / "scenes");
        // Comma-joined objects without the brackets: objects(2) gives O0 at x 0 and O1 at x 1,
        // each with one Spinner.
        auto objects = [](int n) {
            std::string s;
            for (int i = 0; i < n; ++i) {
                if (i) s += ",";
                s += "{\"name\":\"O" + std::to_string(i) + "\",\"position\":[" + std::to_string(i) +
                     ",0,0],\"components\":[{\"type\":\"Spinner\",\"angle\":1.5}]}";
            }
            return s;
        };
        // 999 children and the Block root make the 1,000 objects.
        std::ofstream(root / "templates" / "block.json")
            << "{\"name\":\"Block\",\"children\":[" << objects(999) << "]}";
        std::ofstream(root / "scenes" / "big.json") << "{\"objects\":[" << objects(5000) << "]}";
        return true;
    }();
    (void)made;
    return dir.path();
}

EngineOptions Options() {
    EngineOptions o;
    o.resources = Fixture();
    return o;
}

void BM_FrameWithSpinners(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine(Options());
    const int n = static_cast<int>(state.range(0));
    // Heap bytes in use, read on both sides of the creation loop alone, so the difference over n
    // is the cost of an object with its component.
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < n; ++i) GameObject::Create("S")->AddComponent<Spinner>();
    size_t after = mallinfo2().uordblks;
    // One frame outside the timing, so first-frame work on the new objects is not measured.
    engine.Step();
    for (auto _ : state) engine.Step();
    state.SetComplexityN(n);
    state.counters["bytes_per_object"] = static_cast<double>(after - before) / n;
    // Inverted rate, which gives time / (n * iterations): a 50 us frame over 10,000 objects shows
    // as 5 ns.
    state.counters["per_object_ns"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithSpinners)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_InstantiateTemplate1000(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine(Options());
    Templates::Instantiate("block");  // parse and cache the file outside the timing
    for (auto _ : state) {
        GameObject* go = Templates::Instantiate("block");
        // Removing the copy is not timed, and the step keeps copies from piling up between
        // iterations.
        state.PauseTiming();
        Destroy(go);
        engine.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate1000)->Unit(benchmark::kMillisecond);

void BM_LoadScene5000(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine(Options());
    for (auto _ : state) {
        SceneManager::LoadScene("big");
        engine.Step();  // the load lands at the end of this frame (and unloads the previous copy)
    }
    // Read after the last load's frame, so copies left behind by earlier loads would show up here.
    state.counters["objects"] = static_cast<double>(Object::LiveCount());
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// One raise of an event with N component listeners, as a pick-up or a click raises it.
struct Listener : Component {
    int heard = 0;
};

void BM_RaiseEvent(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine(Options());
    // Declared after the engine, so it is destroyed first, while the listeners' engine still
    // exists.
    Event<int> event;
    const int n = static_cast<int>(state.range(0));
    GameObject* root = GameObject::Create("Listeners");
    for (int i = 0; i < n; ++i) {
        auto* l = GameObject::Create("L")->AddComponent<Listener>();
        l->gameObject()->SetParent(root);
        event.Subscribe(l, [l](int v) { l->heard += v; });
    }
    for (auto _ : state) event.Invoke(1);
    state.SetComplexityN(n);
    // Time of one raise divided by n: 640 ns with 64 listeners shows as 10 ns.
    state.counters["per_listener_ns"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaiseEvent)->Arg(1)->Arg(8)->Arg(64)->Arg(512)->Complexity(benchmark::oN);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
