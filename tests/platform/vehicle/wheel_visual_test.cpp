#include "platform/vehicle/wheel_visual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using WheelVisualTest = VehicleTest;

// A wheel of the car at its place, as the car templates hang them: under a "Wheels" group, the
// left ones turned half round so their rims face out.
WheelVisual* AddWheel(VehicleCar* car, const glm::vec3& at, bool steers) {
    GameObject* group = car->gameObject()->Find("Wheels");
    if (!group) group = GameObject::Create("Wheels", car->gameObject());
    GameObject* go = GameObject::Create(at.x < 0 ? "Left" : "Right", group);
    go->transform()->SetLocalPosition(at);
    if (at.x < 0) go->transform()->SetLocalEulerAngles({0, 180, 0});
    auto* wheel = go->AddComponent<WheelVisual>();
    wheel->radius = 0.35f;
    wheel->steers = steers;
    return wheel;
}

// How far apart two turns are, the short way round.
float TurnBetween(float a, float b) {
    float d = std::fmod(std::abs(a - b), glm::two_pi<float>());
    return std::min(d, glm::two_pi<float>() - d);
}

// The direction the wheel's rim faces (its own +x), in the car's frame.
glm::vec3 RimFacing(const WheelVisual* w) { return w->transform()->localRotation() * glm::vec3(1, 0, 0); }

TEST_F(WheelVisualTest, AWheelTurnsByTheDistanceItRolledForwardAndBack) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    WheelVisual* rear = AddWheel(car, {0.8f, 0.35f, -1.3f}, false);
    WheelVisual* left = AddWheel(car, {-0.8f, 0.35f, -1.3f}, false);
    engine.Step();
    car->SetInput({1.0f, 0.0f, 0.0f});
    engine.RunFrames(kFramesPerSecond);
    float metres = car->transform()->position().z;
    ASSERT_GT(metres, 0.3f);
    EXPECT_LT(TurnBetween(rear->rollAngle(), metres / 0.35f), 1e-3f);
    // Held in one turn, however far it rolls.
    EXPECT_GE(rear->rollAngle(), 0.0f);
    EXPECT_LT(rear->rollAngle(), glm::two_pi<float>());
    EXPECT_NEAR(left->rollAngle(), rear->rollAngle(), 1e-5f) << "both sides roll the same way";
    EXPECT_NEAR(glm::dot(RimFacing(left), glm::vec3(-1, 0, 0)), 1.0f, 1e-4f) << "the left rim still faces out";

    // Backwards it unwinds.
    float before = rear->rollAngle();
    car->SetInput({-1.0f, 0.0f, 0.0f});
    engine.RunFrames(kFramesPerSecond * 3);
    float back = car->transform()->position().z - metres;
    ASSERT_LT(back, -0.5f);
    EXPECT_LT(TurnBetween(rear->rollAngle(), before + back / 0.35f), 1e-2f);
}

// Rolling forward takes the top of the tyre forward.
TEST_F(WheelVisualTest, RollingForwardTurnsTheTopOfTheTyreForward) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    WheelVisual* wheel = AddWheel(car, {0.8f, 0.35f, -1.3f}, false);
    engine.Step();
    car->transform()->SetPosition({0, 0, 0.2f});  // a fifth of a metre: well under a quarter turn
    engine.Step();
    ASSERT_NEAR(wheel->rollAngle(), 0.2f / 0.35f, 1e-3f);
    glm::vec3 top = wheel->transform()->localRotation() * glm::vec3(0, 1, 0);
    EXPECT_GT(top.z, 0.5f);
}

TEST_F(WheelVisualTest, FrontWheelsFollowTheSteeringAndStraightenWithoutControl) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    car->maxSteerAngle = 30.0f;
    WheelVisual* front = AddWheel(car, {0.8f, 0.35f, 1.3f}, true);
    WheelVisual* frontLeft = AddWheel(car, {-0.8f, 0.35f, 1.3f}, true);
    WheelVisual* rear = AddWheel(car, {0.8f, 0.35f, -1.3f}, false);
    engine.Step();
    car->SetInput({0.0f, 0.0f, 1.0f});
    engine.Step();
    EXPECT_GT(front->steerAngle(), 0.0f);
    EXPECT_LT(front->steerAngle(), 30.0f) << "eased in, not snapped to full lock";
    engine.RunFrames(kFramesPerSecond / 2);
    EXPECT_FLOAT_EQ(front->steerAngle(), 30.0f);
    EXPECT_EQ(rear->steerAngle(), 0.0f);
    // Turned right (towards +x) about the vertical, the left wheel's rim with it, still outwards.
    glm::vec3 rim = RimFacing(front);
    EXPECT_NEAR(rim.x, std::cos(glm::radians(30.0f)), 1e-4f);
    EXPECT_NEAR(rim.z, -std::sin(glm::radians(30.0f)), 1e-4f);
    EXPECT_NEAR(glm::dot(RimFacing(frontLeft), -rim), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(RimFacing(rear), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);

    // A car taken from the player steers straight, and so do its wheels.
    car->SetCanControl(false);
    engine.RunFrames(kFramesPerSecond / 2);
    EXPECT_EQ(front->steerAngle(), 0.0f);
}

TEST_F(WheelVisualTest, AJumpOfTheCarTurnsNoWheelAndAStandingCarWritesNothing) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    WheelVisual* wheel = AddWheel(car, {0.8f, 0.35f, -1.3f}, false);
    engine.RunFrames(5);
    glm::quat resting = wheel->transform()->localRotation();
    EXPECT_EQ(wheel->rollAngle(), 0.0f);
    // A reset puts the car 200 m away: the wheel does not spin through 200 m of road.
    car->transform()->SetPosition({0, 0, 200});
    car->Stop();
    engine.Step();
    EXPECT_EQ(wheel->rollAngle(), 0.0f);
    EXPECT_EQ(wheel->transform()->localRotation(), resting);
}

}  // namespace
}  // namespace cd::test
