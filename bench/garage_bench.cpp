// The garage: making the window with its eight models and the five thumbnails it copies, opening
// it again, and a change of the tuning receipt with its texts. The garage's window subtree is built
// from the menu scene file as the scene loader would; the baseline builds the same window without
// the garage's own set-up, and a copied thumbnail is set against the same thumbnail built from its
// parsed description (the path an object template takes).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "ui/windows/garage.h"
#include "ui/windows/tuning/tuning.h"

namespace cd {
namespace {

using UI::Windows::Window;
using UI::Windows::WindowType;

const Json* Named(const Json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// The showroom, the garage window under its canvas and the garage's reward pop-up, as in the menu
// scene file.
Json GarageScene() {
    Json menu = ParseJson(Resources::ReadText("scenes/1_Menu"));
    const Json& objects = menu["objects"];
    Json garage = *Named((*Named((*Named(objects, "MenuCanvas"))["children"], "Windows"))["children"], "Garage");
    Json canvas = {{"name", "MenuCanvas"},
                   {"components", Json::array({{{"type", "Canvas"}}})},
                   {"children", Json::array({{{"name", "Windows"}, {"children", Json::array({garage})}}})}};
    return {{"objects", Json::array({*Named(objects, "Showroom"), canvas, *Named(objects, "RewardPopupGarage")})}};
}

std::vector<GameObject*> Attach(const Json& scene) {
    std::vector<GameObject*> roots;
    for (auto& r : SceneFileBuilder("bench").BuildScene(scene))
        roots.push_back(GameObject::Attach(std::move(r), SceneManager::GetActiveScene()));
    return roots;
}

void Remove(Engine& engine, const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) Destroy(r);
    engine.Step();
}

void Prepare(Engine& engine) {
    Log::SetConsoleEnabled(false);
    Localization::Localizator::SetLanguage(SystemLanguage::English);
    SceneManager::RegisterScene("Bench", [](Scene&) {});
    SceneManager::LoadScene("Bench");
    engine.Step();
}

// range(0): 1 the window built, awoken (the garage's set-up makes the eight models and copies five
// thumbnails) and shown; 0 the same window only built from the file, nothing awoken, for the part
// that is the scene file's and not the garage's.
void BM_GarageCreate(benchmark::State& state) {
    Engine engine;
    Prepare(engine);
    bool awake = state.range(0) != 0;
    Json scene = GarageScene();
    size_t liveAfterFirst = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (!awake) {
            benchmark::DoNotOptimize(SceneFileBuilder("bench").BuildScene(scene));
            continue;
        }
        auto roots = Attach(scene);
        benchmark::DoNotOptimize(Window::ShowWindow(WindowType::Garage));
        state.PauseTiming();
        Remove(engine, roots);
        if (++n == 1) liveAfterFirst = Object::LiveCount();
        state.ResumeTiming();
    }
    state.counters["objectsGrown"] = static_cast<double>(Object::LiveCount()) - static_cast<double>(liveAfterFirst);
}
BENCHMARK(BM_GarageCreate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Opening the garage that is there: every model, thumbnail, unlock text and statistic refreshed.
void BM_GarageOpen(benchmark::State& state) {
    Engine engine;
    Prepare(engine);
    Attach(GarageScene());
    engine.Step();
    Window::ShowWindow(WindowType::Garage);
    size_t live = Object::LiveCount();
    int car = 0;
    for (auto _ : state) {
        ::Game::GameData::CurrentProfile().SetCurrentCarId(car++ % 8);
        benchmark::DoNotOptimize(Window::ShowWindow(WindowType::Garage));
    }
    state.counters["objectsGrown"] = static_cast<double>(Object::LiveCount()) - static_cast<double>(live);
}
BENCHMARK(BM_GarageOpen)->Unit(benchmark::kMicrosecond);

// One thumbnail: copied from the one in the strip (range(0) 1), or built from its description, as
// an object template's instance is once the template was parsed (range(0) 0).
void BM_ThumbnailCopy(benchmark::State& state) {
    Engine engine;
    Prepare(engine);
    Json scene = GarageScene();
    auto roots = Attach(scene);
    GameObject* strip = roots[1]->Find("Windows/Garage/Select/Thumbnails");
    GameObject* first = strip->Find("Car0");
    Json description = scene["objects"][1]["children"][0]["children"][0]["children"];
    Json thumb;
    for (auto& panel : description)
        if (panel["name"] == "Select")
            for (auto& c : panel["children"])
                if (c["name"] == "Thumbnails") thumb = c["children"][0];
    // As a template of its own, its references start from its own root.
    std::string text = thumb.dump();
    for (size_t at; (at = text.find("MenuCanvas/Windows/Garage/Select/Thumbnails/")) != std::string::npos;)
        text.erase(at, std::string("MenuCanvas/Windows/Garage/Select/Thumbnails/").size());
    thumb = ParseJson(text);
    for (auto _ : state) {
        GameObject* copy = state.range(0)
                               ? Instantiate(*first, strip)
                               : GameObject::Attach(SceneFileBuilder("bench").BuildTemplate(thumb), nullptr, strip);
        state.PauseTiming();
        Destroy(copy);
        engine.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThumbnailCopy)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The tuning receipt of car 1: the next engine level added (range(0) 1), or the receipt emptied
// again with the panel's labels, swatches and the model's preview (range(0) 0).
void BM_TuningReceipt(benchmark::State& state) {
    Engine engine;
    Prepare(engine);
    auto roots = Attach(GarageScene());
    engine.Step();
    ::Game::GameData::CurrentProfile().CarStorage()[1].SetIsAvailable(true);
    auto* garage = static_cast<UI::Windows::Garage*>(Window::ShowWindow(WindowType::Garage));
    garage->ShowCar(1);
    garage->Tuning();
    engine.Step();
    auto* tuning = roots[1]->Find("Windows/Garage/Tuning")->GetComponent<UI::Windows::Tuning::Tuning>();
    tuning->pageScroller->GoToPage(1);
    bool add = state.range(0) != 0;
    for (auto _ : state) {
        if (add) {
            tuning->AddToReceipt();
            tuning->receiptTexts.EngineLvl = 0;  // so the next add adds again
        } else {
            tuning->ResetReceipt();
        }
    }
}
BENCHMARK(BM_TuningReceipt)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
