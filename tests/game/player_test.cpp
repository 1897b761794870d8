/*
 * Checks that a Player component applies the upgrade levels of the profile's current car to the
 * VehicleCar beside it. Levels go into the profile first, then the car is built with round base
 * values, and one engine step lets the component do its scaling. Switching the component off and
 * on afterwards shows that the scaling is not repeated.
 */
#include "game/player.h"

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace cd::test {
namespace {

using PlayerTest = WorldTest;

TEST_F(PlayerTest, UpgradeLevelsScaleTheCarsValuesOnceBeforeItsFirstFrame) {
    struct Case {
        int engine, gears, suspension;
        float speed, torque, brake, clutch;  // expected factors
    };
    // The factors move by 0.095 a level: level 2 gives 1 + 0.19, level 3 gives 1 + 0.285 and level
    // 4 gives 1 + 0.38. Clutch inertia goes the other way, so level 4 gives 1 - 0.38 = 0.62.
    const Case cases[] = {
        {0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f},
        {2, 0, 0, 1.19f, 1.0f, 1.0f, 1.0f},  // engine level 2: 19 % more top speed
        {0, 3, 0, 1.0f, 1.285f, 1.0f, 1.0f},
        {0, 0, 2, 1.0f, 1.0f, 1.19f, 0.81f},  // chassis level 2: brakes up, clutch inertia down
        {4, 4, 4, 1.38f, 1.38f, 1.38f, 0.62f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << "/" << c.gears << "/" << c.suspension);
        Game::Car& car = Profile().CurrentCar();
        // The profile outlives a pass of the loop, so the three levels are written every time; one
        // left over from the case before would change the factors.
        car.SetEngineLevel(c.engine);
        car.SetGearsLevel(c.gears);
        car.SetSuspensionLevel(c.suspension);
        GameObject* go = GameObject::Create("Car");
        auto* vehicle = go->AddComponent<VehicleCar>();
        vehicle->maxSpeed = 150.0f;
        vehicle->maxEngineTorque = 300.0f;
        vehicle->brakeTorque = 4000.0f;
        vehicle->clutchInertia = 0.2f;
        auto* player = go->AddComponent<Game::Player>();
        EXPECT_EQ(vehicle->maxSpeed, 150.0f) << "not before its first frame";
        engine.Step();
        EXPECT_FLOAT_EQ(vehicle->maxSpeed, 150.0f * c.speed);
        EXPECT_FLOAT_EQ(vehicle->maxEngineTorque, 300.0f * c.torque);
        EXPECT_FLOAT_EQ(vehicle->brakeTorque, 4000.0f * c.brake);
        EXPECT_FLOAT_EQ(vehicle->clutchInertia, 0.2f * c.clutch);
        // A second scaling would show clearly: with engine level 2, 150 becomes 178.5, and scaling
        // again would give about 212.4.
        float once = vehicle->maxSpeed;
        player->SetEnabled(false);
        player->SetEnabled(true);
        engine.Step();
        EXPECT_EQ(vehicle->maxSpeed, once) << "applied once";
        Destroy(go);
    }
}

}  // namespace
}  // namespace cd::test
