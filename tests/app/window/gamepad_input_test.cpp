/*
 * Checks gamepad input at three levels: the pure mapping from one pad's state to the car's
 * controls, several pads fed by SDL events, and the whole game driven in its window. Virtual pads
 * from SDL stand in for hardware, so plugging in, pressing and pulling out pass through SDL's own
 * event queue. In the middle level Pump drains that queue into GamepadInput by hand; in the window
 * test the frame loop does it. SDL must be running before a virtual pad is attached and until it
 * is detached, which sets the order of set-up and tear-down.
 */
#include "app/window/gamepad_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/free_ride.h"
#include "app/run_command.h"
#include "app/window/game_window.h"
#include "game/car_spawner.h"
#include "game/reset_car.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "support/test_support.h"
#include "ui/windows/game.h"

namespace cd::test {
namespace {

using app::GamepadInput;
using Pad = GamepadInput::Pad;
using Press = GamepadInput::Press;

// SDL's button number is the bit position in the pad's button mask, so buttons held together are
// joined with |.
uint32_t Bit(SDL_GameControllerButton b) { return 1u << b; }

// Each row gives stick x, left trigger, right trigger and button mask, then throttle, brake and
// steer.
TEST(GamepadMapping, SticksTriggersAndButtonsDriveEachControlByWhicheverIsPressedFurther) {
    struct Case {
        const char* what;
        Pad pad;
        VehicleInput expected;
    };
    // What lies past the dead zone is stretched back to the full range, so steering starts from 0
    // at its edge. Halfway between edge and stop must therefore give 0.5, whatever the dead zone
    // is. Triggers work alike from 0.05: 0.6 gives 0.55 / 0.95, about 0.58.
    const float dz = GamepadInput::kDeadZone;
    for (const Case& c : {
             Case{"at rest", {}, {0, 0, 0}},
             Case{"a stick resting a little off the middle", {dz * 0.9f, 0, 0, 0}, {0, 0, 0}},
             Case{"stick full right", {1.0f, 0, 0, 0}, {0, 0, 1}},
             Case{"stick halfway left, past the dead zone", {-(dz + (1 - dz) * 0.5f), 0, 0, 0}, {0, 0, -0.5f}},
             Case{"d-pad left over a stick slightly right",
                  {0.3f, 0, 0, Bit(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
                  {0, 0, -1}},
             Case{"right trigger part way", {0, 0, 0.6f, 0}, {(0.6f - 0.05f) / 0.95f, 0, 0}},
             Case{"left trigger: brake, then back up", {0, 1.0f, 0, 0}, {-1, 0, 0}},
             Case{"both triggers: the further one", {0, 0.9f, 0.3f, 0}, {-(0.9f - 0.05f) / 0.95f, 0, 0}},
             Case{"A is a full throttle", {0, 0, 0.2f, Bit(SDL_CONTROLLER_BUTTON_A)}, {1, 0, 0}},
             Case{"X backs up", {0, 0, 0, Bit(SDL_CONTROLLER_BUTTON_X)}, {-1, 0, 0}},
             Case{"right shoulder: the hand brake", {0, 0, 0, Bit(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}, {0, 1, 0}},
             Case{"Y and Start drive nothing",
                  {0, 0, 0, Bit(SDL_CONTROLLER_BUTTON_Y) | Bit(SDL_CONTROLLER_BUTTON_START)},
                  {0, 0, 0}},
         }) {
        VehicleInput in = GamepadInput::Drive(c.pad);
        // The left trigger shows up here as negative throttle, down to -1; the brake field belongs
        // to the hand brake.
        EXPECT_NEAR(in.throttle, c.expected.throttle, 1e-5f) << c.what;
        EXPECT_NEAR(in.brake, c.expected.brake, 1e-5f) << c.what;
        EXPECT_NEAR(in.steer, c.expected.steer, 1e-5f) << c.what;
    }

    EXPECT_EQ(GamepadInput::PressOf(SDL_CONTROLLER_BUTTON_Y), Press::Reset);
    for (auto b : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK})
        EXPECT_EQ(GamepadInput::PressOf(b), Press::Back) << b;
    for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_DPAD_UP})
        EXPECT_EQ(GamepadInput::PressOf(b), Press::None) << b;
}

// A pad of SDL's own making, as a person would plug one in: it raises the same events.
class VirtualPad {
public:
    // If attaching or opening fails, joystick_ stays null, so a test has to check ok() before it
    // moves an axis or a button.
    VirtualPad() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { Unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    // SDL applies a virtual axis or button value at its next joystick update, so nothing is seen
    // until Pump or a frame has run.
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    // Runs again from the destructor after a test has unplugged the pad itself; the null handle
    // makes the second call do nothing.
    void Unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Hands every pending SDL event to the pads; the presses asked for, in order.
std::vector<Press> Pump(GamepadInput& pads) {
    std::vector<Press> presses;
    SDL_Event e;
    // Turns the values set on virtual pads into queued events before the queue is drained.
    SDL_JoystickUpdate();
    while (SDL_PollEvent(&e))
        if (Press p = pads.Handle(e); p != Press::None) presses.push_back(p);
    return presses;
}

TEST(GamepadInput, APadPluggedInDrivesAndOnePulledOutMidPressLetsGo) {
    Log::SetConsoleEnabled(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // There is no GameWindow in this test, so it starts SDL's events itself and quits them at the
    // end.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        // The inner block destroys the virtual pads and then this object before the subsystem is
        // quit.
        GamepadInput pads;
        Pump(pads);
        EXPECT_EQ(pads.padCount(), 0u);
        VirtualPad first;
        ASSERT_TRUE(first.ok()) << SDL_GetError();
        Pump(pads);
        ASSERT_EQ(pads.padCount(), 1u) << "plugged in while playing";
        // The raw range is lopsided, -32768 to 32767, yet both ends must come out as exactly full.
        first.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        first.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
        Pump(pads);
        EXPECT_FLOAT_EQ(pads.Input().throttle, 1.0f);
        EXPECT_FLOAT_EQ(pads.Input().steer, -1.0f);

        // A second pad drives beside it: each control by the one pressed further.
        VirtualPad second;
        ASSERT_TRUE(second.ok());
        Pump(pads);
        ASSERT_EQ(pads.padCount(), 2u);
        // About half right, weaker than the first pad's full left, so the steer stays at -1 until
        // that pad is gone.
        second.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
        second.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
        second.Button(SDL_CONTROLLER_BUTTON_START, true);
        std::vector<Press> presses = Pump(pads);
        EXPECT_EQ(presses, std::vector<Press>{Press::Back}) << "Start, once, on the press";
        second.Button(SDL_CONTROLLER_BUTTON_START, false);
        EXPECT_TRUE(Pump(pads).empty()) << "nothing on the release";
        EXPECT_FLOAT_EQ(pads.Input().steer, -1.0f);
        EXPECT_FLOAT_EQ(pads.Input().brake, 1.0f);

        // Pulled out with trigger and stick still held, so no return to rest is sent first; the
        // pad's share must go with the pad.
        first.Unplug();
        Pump(pads);
        EXPECT_EQ(pads.padCount(), 1u);
        EXPECT_FLOAT_EQ(pads.Input().throttle, 0.0f) << "its trigger let go with it";
        EXPECT_GT(pads.Input().steer, 0.0f) << "the other pad's stick";
        // The shoulder button is still down on the second pad: Release drops held input without
        // waiting for the button to come up.
        pads.Release();
        EXPECT_FLOAT_EQ(pads.Input().brake, 0.0f);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    Log::SetConsoleEnabled(true);
}

// The game in its window (SDL's offscreen driver), in free ride with a pad plugged in.
class GamepadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The offscreen window never has the focus, and SDL keeps a pad's events from a window
        // without it (as it keeps the keys').
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        EngineOptions options;
        options.resources = SourceResourcesDir();
        engine = std::make_unique<Engine>(options);
        app::UsePreferencesIn(data.path());
        window = std::make_unique<app::GameWindow>(app::WindowOptions{});
        ASSERT_TRUE(SceneManager::LoadScene(app::kStartupScene));
    }
    // The pad goes first, while SDL is still up, and the ride and window go before the engine they
    // run on.
    void TearDown() override {
        pad.reset();
        ride.reset();
        window.reset();
        engine.reset();
    }
    // A failed ASSERT here leaves only this method; the caller runs on with the failure recorded.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window->BeforeFrame());
            if (ride) ride->BeforeFrame();
            engine->Step();
        }
    }
    // Answers the age question, starts free ride in city 0 and waits for the car. Returns null if
    // the question, the ride or the car does not come in time.
    VehicleCar* EnterCity() {
        auto& loader = Game::SceneLoader::_instance;
        if (!engine->RunUntil([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }, 600))
            return nullptr;
        loader->ageYesButton->Click();
        ride = app::FreeRide::Create(0, std::cerr);
        if (!ride) return nullptr;
        // With the autopilot off, the throttle and speed the test reads come from the pad.
        ride->SetAutopilot(false);
        bool ready = false;
        auto id = Game::CarSpawner::Inited.SubscribeUnowned([&] { ready = true; });
        for (int i = 0; i < 1200 && !ready; ++i) Frames(1);
        // The handler refers to the local flag, so it has to be removed before this method
        // returns, also when the wait ran out.
        Game::CarSpawner::Inited.Unsubscribe(id);
        return ready ? VehicleRegistry::ActivePlayerVehicle() : nullptr;
    }
    // One frame down and one frame up: the release lets the next tap of the same button count as a
    // new press.
    void Tap(SDL_GameControllerButton b) {
        pad->Button(b, true);
        Frames(1);
        pad->Button(b, false);
        Frames(1);
    }

    TempDir data;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<app::GameWindow> window;
    std::unique_ptr<app::FreeRide> ride;
    std::unique_ptr<VirtualPad> pad;
};

TEST_F(GamepadWindowTest, TheTriggerDrivesStartPausesAndResumesAndYResetsACarOnItsRoof) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->ok()) << SDL_GetError();
    // Frames for the window to notice the pad before its trigger moves.
    Frames(2);

    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frames(60);
    EXPECT_GT(car->speed(), 5.0f) << "the right trigger is the throttle";
    // SDL maps the raw axis's whole range onto the trigger, so rest is the minimum; 0 would be
    // half a press.
    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);  // a pad's trigger at rest
    Frames(1);
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.0f);

    UI::Windows::Game* game = UI::Windows::Game::Instance.get();
    ASSERT_NE(game, nullptr);
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(game->pausePanel->activeInHierarchy()) << "Start taps the pause button";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(game->pausePanel->activeInHierarchy()) << "and then the resume button";
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // On its roof the reset button shows; Y taps it and the car stands on its wheels again.
    car->Stop();
    // Half a turn about z takes the car's up from (0, 1, 0) to (0, -1, 0).
    car->transform()->SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
    Frames(2);
    auto resets = SceneManager::FindObjectsOfType<Game::ResetCar>();
    ASSERT_EQ(resets.size(), 1u);
    ASSERT_TRUE(resets[0]->image && resets[0]->image->enabled()) << "the reset button shows";
    Tap(SDL_CONTROLLER_BUTTON_Y);
    // 0.9 is the cosine of about 26 degrees, so the car may still lean a little.
    EXPECT_GT(glm::dot(car->transform()->up(), glm::vec3(0, 1, 0)), 0.9f);
}

}  // namespace
}  // namespace cd::test
