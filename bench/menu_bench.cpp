// The menu at rest: a frame of the menu scene with every window built, the navigation bar's refresh
// on a money change, and what hidden windows add to a frame (nothing, by design: a hidden window's
// object is inactive or its canvas off, and no window component works per frame).
#include <benchmark/benchmark.h>

#include <string>

#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/windows/navigation.h"
#include "ui/windows/shop/shop_window.h"
#include "ui/windows/window.h"

namespace cd {
namespace {

// The game's menu scene, loaded and settled on the garage.
void LoadMenu(Engine& engine) {
    Log::SetConsoleEnabled(false);
    Localization::Localizator::SetLanguage(SystemLanguage::English);
    SceneManager::LoadScene("1_Menu");
    engine.RunFrames(3);
}

// A window like the shop: a canvas, a profile panel and twenty widgets, hidden the way the menu
// leaves a window (shown once, then hidden: its object inactive) or never shown (canvas off).
void AddHiddenWindow(int i, bool shownBefore) {
    GameObject* parent = SceneManager::GetSceneByName("1_Menu")->Find("MenuCanvas/Windows");
    GameObject* go = GameObject::Create("Extra" + std::to_string(i), parent);
    go->AddComponent<Canvas>();
    auto* window = go->AddComponent<UI::Windows::Shop::ShopWindow>();
    auto* panel = GameObject::Create("Profile", go)->AddComponent<Game::ProfileDataList>();
    window->profile = panel;
    for (int w = 0; w < 10; ++w) {
        GameObject* image = GameObject::Create("Image", go);
        image->AddComponent<RectTransform>();
        image->AddComponent<Image>();
        GameObject* text = GameObject::Create("Text", go);
        text->AddComponent<RectTransform>();
        text->AddComponent<Text>()->SetText("label");
    }
    if (shownBefore) window->Hide();
}

void BM_EmptyFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    SceneManager::RegisterScene("Empty", [](Scene&) {});
    SceneManager::LoadScene("Empty");
    engine.RunFrames(3);
    for (auto _ : state) engine.Step();
}
BENCHMARK(BM_EmptyFrame);

// range(0): extra hidden windows; range(1): 1 when they were shown once (inactive), 0 never shown.
void BM_MenuFrame(benchmark::State& state) {
    Engine engine;
    LoadMenu(engine);
    for (int i = 0; i < state.range(0); ++i) AddHiddenWindow(i, state.range(1) != 0);
    engine.RunFrames(3);
    for (auto _ : state) engine.Step();
    state.counters["hiddenWindows"] = static_cast<double>(6 + state.range(0));
}
BENCHMARK(BM_MenuFrame)->Args({0, 1})->Args({32, 1})->Args({32, 0})->Args({256, 1})->Args({256, 0});

// The bar's refresh alone: three texts formatted with the culture's digit grouping.
void BM_NavigationRefresh(benchmark::State& state) {
    Engine engine;
    LoadMenu(engine);
    auto* nav = SceneManager::FindObjectOfType<UI::Windows::Navigation>();
    int money = 0;
    for (auto _ : state) {
        Game::GameData::CurrentProfile().CityStorage().SetTotalMapCount(++money);
        nav->UpdateUserData();
    }
}
BENCHMARK(BM_NavigationRefresh);

// A money change as the game makes it: the profile's change event saves the profile (to the
// in-memory preferences store here, so no disk) and the bar refreshes.
void BM_MoneyChange(benchmark::State& state) {
    Engine engine;
    LoadMenu(engine);
    int money = 0;
    for (auto _ : state) Game::GameData::CurrentProfile().SetMoney(++money);
}
BENCHMARK(BM_MoneyChange);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
