#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/free_ride.h"
#include "app/run_command.h"
#include "app/window/draw_batch.h"
#include "app/window/game_window.h"
#include "app/window/sprite_look.h"
#include "game/car_spawner.h"
#include "platform/physics/box_collider.h"
#include "race/check_point_trigger.h"
#include "race/check_points_container.h"
#include "race/mission_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/render/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "support/test_support.h"
#include "ui/windows/window.h"

namespace cd::test {

using app::GameWindow;
using app::WindowOptions;

struct Surface {
    SDL_Surface* s = nullptr;
    ~Surface() { SDL_FreeSurface(s); }
    SDL_Color At(int x, int y) const {
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

inline bool Near(SDL_Color a, SDL_Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The game booted from the real start-up scene with the window open on SDL's offscreen driver,
// in the view the test program asks for (the 2D view unless told), on the game's resources (or
// another folder of them).
class WindowFixture : public ::testing::Test {
protected:
    explicit WindowFixture(app::ViewKind view = app::ViewKind::TwoD, bool boot = true) : view_(view), boot_(boot) {}
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineOptions options;
        options.resources = Resources();
        engine = std::make_unique<Engine>(options);
        app::UsePreferencesIn(data.path());
        WindowOptions w;
        w.view = view_;
        window = std::make_unique<GameWindow>(w);
        if (boot_) {
            ASSERT_TRUE(SceneManager::LoadScene(app::kStartupScene));
        }
    }
    virtual std::filesystem::path Resources() const { return SourceResourcesDir(); }
    void TearDown() override {
        ride.reset();
        window.reset();
        engine.reset();
    }

    // One frame as the window runs it, without the wall-clock pacing.
    void Frame() {
        ASSERT_TRUE(window->BeforeFrame());
        engine->Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60))); }

    void AnswerAgeQuestion() {
        auto& loader = Game::SceneLoader::_instance;
        ASSERT_TRUE(engine->RunUntil([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }, 600));
        Click(*loader->ageYesButton->gameObject());
    }
    // The menu up with the loading window gone.
    void ToMenu() {
        AnswerAgeQuestion();
        Seconds(3.0);
        ASSERT_NE(UI::Windows::Window::CurrentWindow(), nullptr);
    }

    // Free ride in city 0 with the car ready and nobody but the player driving it.
    VehicleCar* EnterCity() {
        AnswerAgeQuestion();
        ride = app::FreeRide::Create(0, std::cerr);
        if (!ride) return nullptr;
        ride->SetAutopilot(false);
        bool ready = false;
        auto id = Game::CarSpawner::Inited.SubscribeUnowned([&] { ready = true; });
        for (int i = 0; i < 1200 && !ready; ++i) {
            ride->BeforeFrame();
            Frame();
        }
        Game::CarSpawner::Inited.Unsubscribe(id);
        return ready ? VehicleRegistry::ActivePlayerVehicle() : nullptr;
    }
    // The bar of the gate the race drives for now (the trigger under the route's current point).
    static BoxCollider* CurrentGateBar() {
        auto* route = Game::MissionController::Instance->checkPoints.get();
        if (!route) return nullptr;
        Transform* point = route->CurrCheckPointTransform();
        if (!point) return nullptr;
        for (auto& child : point->gameObject()->children())
            if (child->GetComponent<Game::CheckPointTrigger>()) return child->GetComponent<BoxCollider>();
        return nullptr;
    }

    // Puts the player's car at rest at the point, facing along the world's +z.
    void PutCar(VehicleCar& car, glm::vec3 at) {
        car.transform()->SetPosition(at);
        car.transform()->SetRotation(glm::quat(1, 0, 0, 0));
        car.Stop();
        Frame();
    }

    SDL_FRect WindowRectOf(const GameObject& go) {
        Rect r = EventSystem::ScreenRect(go);
        return {r.x, static_cast<float>(Screen::height()) - r.y - r.height, r.width, r.height};
    }
    // A left click at the middle of the object, as SDL reports it.
    void Click(const GameObject& go) {
        SDL_FRect r = WindowRectOf(go);
        ClickAt(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
    }
    void ClickAt(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        Frame();
    }
    void Mouse(Uint32 type, const GameObject& go) {
        SDL_FRect r = WindowRectOf(go);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(r.x + r.w / 2);
        e.button.y = static_cast<int>(r.y + r.h / 2);
        SDL_PushEvent(&e);
    }
    void Finger(Uint32 type, SDL_FingerID id, const GameObject& go) {
        SDL_FRect r = WindowRectOf(go);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = (r.x + r.w / 2) / static_cast<float>(Screen::width());
        e.tfinger.y = (r.y + r.h / 2) / static_cast<float>(Screen::height());
        SDL_PushEvent(&e);
    }
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
    }

    void Shot(Surface& out) {
        auto file = data / "shot.png";
        window->Draw();
        window->SaveScreenshot(file);
        out.s = IMG_Load(file.c_str());
        ASSERT_NE(out.s, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(out.s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(out.s);
        out.s = rgba;
    }

    // The colour an image is drawn in, face and tint.
    static SDL_Color Expected(const Image& image) {
        return app::ToSdl(app::Tinted(app::SpriteLook::For(image.sprite()).color, image.color()));
    }

    app::ViewKind view_;
    bool boot_;
    TempDir data;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<app::FreeRide> ride;
};

}  // namespace cd::test
