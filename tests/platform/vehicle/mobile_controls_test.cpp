#include "platform/vehicle/mobile_controls.h"

#include <gtest/gtest.h>

#include "platform/core/scene_file.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/test_support.h"
#include "vehicle_fixture.h"

namespace cd::test {
namespace {

// The player's car on open ground and the game's own on-screen controls, pressed by fingers.
class MobileControlsTest : public VehicleTest {
protected:
    MobileControlsTest() : engine(Options()) {
        car = MakeCar();
        VehicleRegistry::RegisterPlayerVehicle(car);
        GameObject* go = Templates::Instantiate("MobileControls");
        controls = go->GetComponent<MobileControls>();
        engine.Step();
    }
    static EngineOptions Options() {
        EngineOptions o = OneStepPerFrame();
        o.resources = SourceResourcesDir();
        return o;
    }
    void Press(EventSystem::PointerId finger, const Ref<Button>& b) {
        ASSERT_TRUE(b);
        EventSystem::PointerDown(finger, EventSystem::Centre(EventSystem::ScreenRect(*b->gameObject())));
        ASSERT_EQ(EventSystem::HeldButton(finger), b.get());
    }
    void Lift(EventSystem::PointerId finger) {
        EventSystem::PointerUp(finger, EventSystem::Centre(EventSystem::ScreenRect(*controls->gameObject())));
    }
    void Frames(int n) { engine.RunFrames(n); }

    Engine engine;
    VehicleCar* car = nullptr;
    MobileControls* controls = nullptr;
};

TEST_F(MobileControlsTest, HeldPedalsAndSteeringDriveTheCarAndLettingGoHandsItBack) {
    ASSERT_NE(controls, nullptr);
    // Untouched, the controls leave the car to whoever drives it (an autopilot here).
    VehicleRegistry::SetPlayerInput({1.0f, 0.0f, 0.3f});
    Frames(3);
    EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
    EXPECT_FLOAT_EQ(car->input().steer, 0.3f);
    VehicleRegistry::SetPlayerInput({});

    // Two thumbs: the throttle and the right button at once.
    Press(1, controls->throttle);
    Press(2, controls->right);
    Frames(kFramesPerSecond);
    EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
    EXPECT_FLOAT_EQ(car->input().steer, 1.0f);
    EXPECT_GT(car->speed(), 5.0f);
    EXPECT_GT(car->transform()->position().x, 0.5f) << "it turned right";

    // The keys as well: on each control the one pressed further.
    VehicleRegistry::SetPlayerInput({0.0f, 0.0f, -0.5f});
    EXPECT_FLOAT_EQ(car->input().steer, 1.0f);
    Lift(2);
    Frames(1);
    EXPECT_FLOAT_EQ(car->input().steer, -0.5f) << "the keys steer once the finger is off";
    EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
    VehicleRegistry::SetPlayerInput({});
    Lift(1);
    Frames(1);
    EXPECT_FLOAT_EQ(car->input().throttle, 0.0f);

    // The brake stops the car and then backs it up.
    Press(1, controls->brake);
    Frames(4 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(car->input().throttle, -1.0f);
    EXPECT_LT(car->forwardSpeed(), -0.5f);
    // A car that takes over as the player's (spawned anew) gets the pedal still held.
    VehicleCar* next = MakeCar({20, 0, 0}, "Next");
    VehicleRegistry::RegisterPlayerVehicle(next);
    EXPECT_FLOAT_EQ(next->input().throttle, -1.0f);
    Lift(1);
}

TEST_F(MobileControlsTest, HiddenOrGoneControlsLetGo) {
    Press(1, controls->throttle);
    Frames(1);
    ASSERT_FLOAT_EQ(car->input().throttle, 1.0f);
    controls->GetComponent<Canvas>()->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(car->input().throttle, 0.0f) << "a hidden pedal does nothing";
    controls->GetComponent<Canvas>()->SetEnabled(true);
    Frames(1);
    EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
    Destroy(controls->gameObject());
    Frames(1);
    EXPECT_FLOAT_EQ(car->input().throttle, 0.0f) << "the finger was still down when the scene went";
}

}  // namespace
}  // namespace cd::test
