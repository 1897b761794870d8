// The window's city frame: 2,000 pick-ups in view of the player's car, drawn with SDL's software
// renderer on the offscreen driver (no display), presented. Beside it, the floor of the renderer
// itself: the same number of rectangles handed to SDL in one SDL_RenderFillRects call, with the
// same clear and present, and nothing of ours in between. And the shipped city City_0 as free ride
// shows it: its roads, buildings, pick-ups, traffic, the route's gate and the driving interface.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/window/font_cache.h"
#include "app/window/interface_view.h"
#include "app/window/world_view.h"
#include "bench_support.h"
#include "game/collectable_money_object.h"
#include "game/collectable_type.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/screen.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace {

constexpr int kPickUps = 2000;
constexpr int kWidth = 1280, kHeight = 720;

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Sdl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, 0);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Sdl() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The window's frame as it is drawn: the city, the interface over it, presented.
void DrawFrames(benchmark::State& state, Sdl& sdl) {
    cd::app::FontCache fonts(sdl.renderer, cd::app::FontCache::BundledFont());
    cd::app::WorldView world;
    cd::app::InterfaceView ui(sdl.renderer, fonts);
    int drawn = 0;
    for (auto _ : state) {
        drawn = world.Draw(sdl.renderer, kWidth, kHeight);
        ui.Draw();
        SDL_RenderPresent(sdl.renderer);
    }
    state.counters["drawn"] = drawn;
}

void BM_CityFrame(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    cd::Engine engine;
    cd::Screen::SetResolution(kWidth, kHeight);
    // Flags for every pick-up, so each restores as not collected.
    Game::CollectedFlags(Game::GameData::CurrentProfile().CityStorage()[0], Game::CollectableType::Money)
        .resize(kPickUps);
    cd::GameObject* car = cd::GameObject::Create("Car");
    car->AddComponent<cd::Rigidbody>();
    car->AddComponent<cd::BoxCollider>()->SetSize({1.9f, 1.5f, 4.6f});
    cd::VehicleRegistry::RegisterPlayerVehicle(car->AddComponent<cd::VehicleCar>());
    // A grid over the view: 140 m from top to bottom, 250 m across.
    for (int i = 0; i < kPickUps; ++i) {
        cd::GameObject* p = cd::GameObject::Create("Money");
        p->transform()->SetPosition({-110.0f + (i % 50) * 4.4f, 0.0f, -50.0f + (i / 50) * 3.0f});
        auto* box = p->AddComponent<cd::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({3, 3, 3});
        p->AddComponent<Game::CollectableMoneyObject>();
    }
    engine.Step();
    DrawFrames(state, sdl);
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlRects(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    std::vector<SDL_FRect> rects;
    for (int i = 0; i < kPickUps; ++i)
        rects.push_back({20.0f + (i % 50) * 25.0f, 20.0f + (i / 50) * 17.0f, 16.0f, 16.0f});
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl.renderer, 158, 184, 140, 255);
        SDL_RenderClear(sdl.renderer);
        SDL_SetRenderDrawColor(sdl.renderer, 64, 217, 89, 255);
        SDL_RenderFillRectsF(sdl.renderer, rects.data(), static_cast<int>(rects.size()));
        SDL_RenderPresent(sdl.renderer);
    }
}
BENCHMARK(BM_BareSdlRects)->Unit(benchmark::kMillisecond);

void BM_City0Frame(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    cd::Log::SetConsoleEnabled(false);
    cd::Engine engine;
    cd::Screen::SetResolution(kWidth, kHeight);
    cd::VehicleCar* car = cd::bench::LoadCity0(state, engine);
    if (!car) return;
    // On a street in the middle of the city, where most of it is in view.
    car->transform()->SetPosition({240, 0, 200});
    car->Stop();
    engine.RunFrames(2);
    DrawFrames(state, sdl);
}
BENCHMARK(BM_City0Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
