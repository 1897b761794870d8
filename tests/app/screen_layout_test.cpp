#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/free_ride.h"
#include "app/run_command.h"
#include "configs/track_data.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas_layout.h"
#include "platform/ui/event_system.h"
#include "race/track_ui.h"
#include "scene_flow/scene_loader.h"
#include "support/test_support.h"
#include "ui/windows/career_track_details.h"
#include "ui/windows/game.h"
#include "ui/windows/loading.h"
#include "ui/windows/window.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

// What must keep to a corner of the screen on every window shape: the menu's top bar, the driving
// display's counters and pause at the top, the pedals and steering in the bottom corners.
struct Kept {
    std::string path;  // from a scene root
    glm::vec2 corner;  // (0, 1) the top-left corner
};

const std::vector<Kept> kMenu = {
    {"Navigation/Title", {0, 1}},
    {"Navigation/Money/Value", {0, 1}},
    {"Navigation/MapCollectables/Value", {0, 1}},
    {"Navigation/Sections/Garage", {1, 1}},
    {"Navigation/Sections/Shop", {1, 1}},
};
const std::vector<Kept> kFreeRide = {
    {"GameUI/Stats/Cash", {0, 1}},       {"GameUI/Stats/Maps/Value", {0, 1}},   {"GameUI/PauseButton", {1, 1}},
    {"MobileControls/Left", {0, 0}},     {"MobileControls/Right", {0, 0}},      {"MobileControls/Brake", {1, 0}},
    {"MobileControls/Throttle", {1, 0}}, {"VehicleCanvas/ResetButton", {1, 1}},
};
const std::vector<Kept> kRace = {
    {"TrackUI/Stats/Cash", {0, 1}},           {"TrackUI/Stats/Timer", {0.5f, 1}},
    {"TrackUI/Stats/Checkpoints", {0.5f, 1}}, {"TrackUI/Stats/PauseButton", {1, 1}},
    {"MobileControls/Throttle", {1, 0}},      {"MobileControls/Left", {0, 0}},
};

struct WindowShape {
    const char* name;
    int width, height;
};
// 16:9 first: the reference the others are measured against.
const WindowShape kShapes[] = {{"16:9", 1280, 720}, {"4:3", 1024, 768}, {"21:9", 2520, 1080}};

// An object's rectangle measured from its corner of the screen, in the canvas's units (so the same
// on every shape when it keeps to the corner).
struct FromCorner {
    glm::vec2 offset;  // of the rectangle's point that faces the corner
    glm::vec2 size;
};

class ScreenLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options;
        options.resources = SourceResourcesDir();
        engine = std::make_unique<Engine>(options);
        app::UsePreferencesIn(data.path());
        ASSERT_TRUE(SceneManager::LoadScene(app::kStartupScene));
    }
    void TearDown() override {
        ride.reset();
        engine.reset();
    }

    bool Until(const std::function<bool()>& done, int frames = 3600) {
        for (int i = 0; i < frames && !done(); ++i) {
            if (ride) ride->BeforeFrame();
            engine->Step();
        }
        return done();
    }

    FromCorner Measure(const Kept& k) {
        GameObject* go = nullptr;
        for (auto& s : engine->scenes())
            if (!go) go = s->Find(k.path);
        EXPECT_NE(go, nullptr) << k.path;
        if (!go) return {};
        Rect r = EventSystem::ScreenRect(*go);
        float scale = CanvasLayout::FitOf(*CanvasLayout::RootCanvasOf(*go)).scale;
        glm::vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        // The rectangle's point on the corner's side (its middle along an axis where the corner is the middle).
        glm::vec2 facing{r.x + r.width * k.corner.x, r.y + r.height * k.corner.y};
        return {(facing - screen * k.corner) / scale, glm::vec2(r.width, r.height) / scale};
    }

    // Every item keeps its place from its corner on each shape, and stands whole on the screen.
    void CheckShapes(const std::string& screen, const std::vector<Kept>& items) {
        std::map<std::string, FromCorner> reference;
        for (const WindowShape& shape : kShapes) {
            SCOPED_TRACE(screen + " at " + shape.name);
            Screen::SetResolution(shape.width, shape.height);
            Until([] { return false; }, 2);
            for (const Kept& k : items) {
                SCOPED_TRACE(k.path);
                FromCorner m = Measure(k);
                auto [it, first] = reference.emplace(k.path, m);
                EXPECT_NEAR(m.offset.x, it->second.offset.x, 1.0f);
                EXPECT_NEAR(m.offset.y, it->second.offset.y, 1.0f);
                EXPECT_NEAR(m.size.x, it->second.size.x, 1.0f);
                GameObject* go = nullptr;
                for (auto& s : engine->scenes())
                    if (!go) go = s->Find(k.path);
                Rect r = EventSystem::ScreenRect(*go);
                EXPECT_GE(r.x, -0.5f);
                EXPECT_GE(r.y, -0.5f);
                EXPECT_LE(r.x + r.width, static_cast<float>(Screen::width()) + 0.5f);
                EXPECT_LE(r.y + r.height, static_cast<float>(Screen::height()) + 0.5f);
            }
        }
    }

    TempDir data;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<app::FreeRide> ride;
};

TEST_F(ScreenLayoutTest, TheTopBarAndTheDrivingButtonsKeepToTheirCornersAt4to3And16to9And21to9) {
    auto& loader = Game::SceneLoader::_instance;
    ASSERT_TRUE(Until([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }));
    EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*loader->ageYesButton->gameObject())));
    ASSERT_TRUE(Until([&] { return UI::Windows::Window::CurrentWindow() && !loader->loadingWindow->IsShown(); }));

    CheckShapes("the menu", kMenu);
    // The bar itself spans the top edge on every shape.
    for (const WindowShape& shape : kShapes) {
        Screen::SetResolution(shape.width, shape.height);
        Until([] { return false; }, 2);
        Rect bar = EventSystem::ScreenRect(*SceneManager::GetSceneByName("1_Menu")->Find("Navigation/Bar"));
        EXPECT_NEAR(bar.x, 0.0f, 0.5f) << shape.name;
        EXPECT_NEAR(bar.width, static_cast<float>(shape.width), 0.5f) << shape.name;
        EXPECT_NEAR(bar.y + bar.height, static_cast<float>(shape.height), 0.5f) << shape.name;
    }

    Screen::SetResolution(1280, 720);
    ride = app::FreeRide::Create(0, std::cerr);
    ASSERT_NE(ride, nullptr);
    ride->SetAutopilot(false);
    ASSERT_TRUE(Until([] { return UI::Windows::Game::Instance && UI::Windows::Game::Instance->IsShown(); }));
    Until([] { return false; }, 200);
    CheckShapes("free ride", kFreeRide);
    ride.reset();

    Screen::SetResolution(1280, 720);
    UI::Windows::Game::Instance->OnMenuClicked();
    ASSERT_TRUE(Until([] { return UI::Windows::Window::CurrentWindow() != nullptr; }));
    UI::Windows::CareerTrackDetails::StartTrack(*Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0));
    auto& ui = UI::TrackUI::Instance;
    ASSERT_TRUE(Until([&] { return ui && ui->StartTrackPanel->activeInHierarchy(); }));
    ui->RunTrack();
    CheckShapes("a career race", kRace);
}

}  // namespace
}  // namespace cd::test
