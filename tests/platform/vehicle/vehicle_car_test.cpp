/*
 * Drives a VehicleCar through a simulated world and checks its speed, position and heading against
 * expected bounds. A test makes an Engine with steps of 0.02 s, adds a car with MakeCar, sets the
 * fields it cares about, and then mostly lets Drive hold one input for a number of frames. Since
 * 50 frames are one second, frame counts stand for time. The Engine comes before the car, and
 * loops that drive a car under several settings make a new Engine on each pass, so that no speed
 * or position carries over between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "support/test_support.h"
#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using VehicleCarTest = VehicleTest;

// Speeds in km/h after each of `frames` frames of the given input.
std::vector<float> Drive(Engine& engine, VehicleCar* car, VehicleInput input, int frames) {
    std::vector<float> speeds;
    // The input is set once and stays set, so a later Step or RunFrames without a new input goes
    // on driving with it. The last entry is the speed after the final frame, so a caller that uses
    // back() must ask for at least one frame.
    car->SetInput(input);
    for (int i = 0; i < frames; ++i) {
        engine.Step();
        speeds.push_back(car->speed());
    }
    return speeds;
}

// speed() is a magnitude while forwardSpeed() has a sign, which is why the reverse half checks
// both. 20 s at 60 km/h (16.7 m/s) would be 333 m at most, so the 100 m asked for leaves room for
// the climb to speed.
TEST_F(VehicleCarTest, FullThrottleClimbsTowardTheTopSpeedAndNeverPassesIt) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    car->maxSpeed = 60.0f;
    std::vector<float> speeds = Drive(engine, car, {1.0f, 0.0f, 0.0f}, 20 * kFramesPerSecond);
    for (size_t i = 1; i < speeds.size(); ++i) {
        ASSERT_LE(speeds[i], 60.0f + 1e-3f) << "frame " << i;
        ASSERT_GE(speeds[i], speeds[i - 1] - 1e-4f) << "frame " << i;
    }
    EXPECT_GT(speeds.back(), 59.0f);
    // It drove along its heading, standing on the ground.
    glm::vec3 p = car->transform()->position();
    EXPECT_GT(p.z, 100.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-2f);
    EXPECT_TRUE(car->grounded());

    // Full reverse holds to the reverse top speed, backwards.
    car->maxReverseSpeed = 20.0f;
    // Stop has to come first, because the loop below checks the first frame too: a car still
    // rolling near 60 km/h would break the 20 km/h bound at once.
    car->Stop();
    speeds = Drive(engine, car, {-1.0f, 0.0f, 0.0f}, 10 * kFramesPerSecond);
    for (float s : speeds) ASSERT_LE(s, 20.0f + 1e-3f);
    EXPECT_GT(speeds.back(), 19.0f);
    EXPECT_LT(car->forwardSpeed(), 0.0f);
}

TEST_F(VehicleCarTest, ACarAlreadyAboveItsTopSpeedIsNotDrivenFaster) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    car->maxSpeed = 50.0f;
    car->rollingResistance = 0.0f;
    // This is 22.2 m/s, 30 km/h over the limit. With rolling resistance off, the check works both
    // ways: the throttle must add nothing, and the limit must not pull the speed down to 50.
    car->rigidbody()->SetVelocity({0.0f, 0.0f, 80.0f / 3.6f});
    std::vector<float> speeds = Drive(engine, car, {1.0f, 0.0f, 0.0f}, kFramesPerSecond);
    EXPECT_NEAR(speeds.back(), 80.0f, 1e-2f);
}

TEST_F(VehicleCarTest, MoreEngineTorqueAcceleratesFaster) {
    std::vector<float> after2s;
    for (float torque : {150.0f, 300.0f, 600.0f}) {
        // Each torque gets its own world, so the three cars start from rest at the same place and
        // differ in torque alone.
        Engine engine(OneStepPerFrame());
        VehicleCar* car = MakeCar();
        car->maxEngineTorque = torque;
        after2s.push_back(Drive(engine, car, {1.0f, 0.0f, 0.0f}, 2 * kFramesPerSecond).back());
    }
    EXPECT_LT(after2s[0], after2s[1]);
    EXPECT_LT(after2s[1], after2s[2]);
    // Twice the torque is nearly twice the pull while far below the top speed.
    EXPECT_GT(after2s[1], after2s[0] * 1.7f);
}

TEST_F(VehicleCarTest, MoreBrakeTorqueStopsInAShorterDistanceAndTheCarStaysStopped) {
    std::vector<float> distances;
    for (float torque : {1500.0f, 3000.0f, 6000.0f}) {
        Engine engine(OneStepPerFrame());
        VehicleCar* car = MakeCar();
        car->brakeTorque = torque;
        car->rollingResistance = 0.0f;
        car->rigidbody()->SetVelocity({0.0f, 0.0f, 72.0f / 3.6f});
        // This step runs before any brake input, and the distance is measured from where it ends,
        // so the braking distance starts with Drive.
        engine.Step();
        float from = car->transform()->position().z;
        // The weakest brake gives 1500 / (0.35 * 1200) = 3.57 m/s² and needs 5.6 s from 20 m/s, so
        // 10 s cover it and leave over 4 s in which the car must stay at exactly zero.
        std::vector<float> speeds = Drive(engine, car, {0.0f, 1.0f, 0.0f}, 10 * kFramesPerSecond);
        EXPECT_EQ(speeds.back(), 0.0f) << torque;
        EXPECT_GE(car->forwardSpeed(), 0.0f) << "braking never turns into reversing";
        distances.push_back(car->transform()->position().z - from);
    }
    EXPECT_GT(distances[0], distances[1]);
    EXPECT_GT(distances[1], distances[2]);
    // 20 m/s under 3000 N·m on 0.35 m wheels and 1200 kg: 7.14 m/s², about 28 m.
    EXPECT_NEAR(distances[1], 20.0f * 20.0f / (2.0f * 3000.0f / (0.35f * 1200.0f)), 1.0f);
}

TEST_F(VehicleCarTest, ThrottleAgainstTheMotionBrakesBeforeItReverses) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    // Without clutch lag the drive takes on the throttle's value at once, so the old drive cannot
    // push the car on during the first frames.
    car->clutchInertia = 0.0f;
    car->rigidbody()->SetVelocity({0.0f, 0.0f, 10.0f});
    engine.Step();
    car->SetInput({-1.0f, 0.0f, 0.0f});
    float previous = car->forwardSpeed();
    bool reversed = false;
    // Ends at the first negative speed or after 5 s. Reaching zero from 10 m/s in that time takes
    // at least 2 m/s² on average.
    for (int i = 0; i < 5 * kFramesPerSecond && !reversed; ++i) {
        engine.Step();
        float v = car->forwardSpeed();
        if (v < 0.0f)
            reversed = true;
        else
            EXPECT_LE(v, previous);
        previous = v;
    }
    EXPECT_TRUE(reversed) << "once stopped, the same throttle drives backwards";
}

TEST_F(VehicleCarTest, ClutchInertiaSetsHowFastTheDriveFollowsTheThrottle) {
    struct Case {
        float inertia;
        float driveAfterTenthLow, driveAfterTenthHigh;
    };
    // e^(-0.1 / inertia) of the throttle is still missing after a tenth of a second.
    for (Case c : {Case{0.0f, 1.0f, 1.0f}, Case{0.1f, 0.62f, 0.65f}, Case{0.5f, 0.17f, 0.2f}}) {
        Engine engine(OneStepPerFrame());
        VehicleCar* car = MakeCar();
        car->clutchInertia = c.inertia;
        // Five frames are 0.1 s. Inertia 0.1 gives 1 - e^(-1) = 0.632 and inertia 0.5 gives 1 -
        // e^(-0.2) = 0.181, both inside their ranges; inertia 0 must give the full throttle
        // exactly.
        Drive(engine, car, {1.0f, 0.0f, 0.0f}, 5);
        EXPECT_GE(car->appliedDrive(), c.driveAfterTenthLow) << c.inertia;
        EXPECT_LE(car->appliedDrive(), c.driveAfterTenthHigh) << c.inertia;
        // After 3.1 s in all, the slowest case still lacks e^(-6.2), about 0.002, so even that one
        // is past 0.99.
        Drive(engine, car, {1.0f, 0.0f, 0.0f}, 3 * kFramesPerSecond);
        EXPECT_GT(car->appliedDrive(), 0.99f) << c.inertia;
    }
}

TEST_F(VehicleCarTest, WithControlOffTheInputIsIgnoredAndTheCarComesToRest) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    Drive(engine, car, {1.0f, 0.0f, 0.0f}, 3 * kFramesPerSecond);
    // The car must really be moving, or coming to rest would prove nothing. Going from 40 km/h
    // (11.1 m/s) to zero within 3 s means slowing by at least 3.7 m/s² on average.
    ASSERT_GT(car->speed(), 40.0f);
    car->SetCanControl(false);
    Drive(engine, car, {1.0f, 0.0f, 1.0f}, 3 * kFramesPerSecond);
    EXPECT_EQ(car->speed(), 0.0f);
    glm::vec3 stopped = car->transform()->position();
    glm::quat heading = car->transform()->rotation();
    // The comparisons after this are exact: a resting car without control may not creep or turn at
    // all, though throttle and steering are still held at full.
    Drive(engine, car, {1.0f, 0.0f, 1.0f}, kFramesPerSecond);
    EXPECT_EQ(car->transform()->position(), stopped);
    EXPECT_EQ(car->transform()->rotation(), heading);
    EXPECT_EQ(car->input().throttle, 1.0f) << "the input is kept, only not used";

    car->SetCanControl(true);
    Drive(engine, car, {1.0f, 0.0f, 0.0f}, kFramesPerSecond);
    EXPECT_GT(car->speed(), 10.0f);
}

TEST_F(VehicleCarTest, ASolidWallStopsTheCar) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    MakeWall({0.0f, 1.0f, 30.0f}, {20.0f, 2.0f, 1.0f});  // near face at z = 29.5
    Drive(engine, car, {1.0f, 0.0f, 0.0f}, 10 * kFramesPerSecond);
    // Its nose (2.1 m ahead of the centre) rests against the wall, still pushing.
    EXPECT_NEAR(car->transform()->position().z, 29.5f - 2.1f, 0.05f);
    EXPECT_LT(car->speed(), 0.5f);
    EXPECT_GT(car->appliedDrive(), 0.99f);
    // Backing off works at once: the wall took the speed, nothing was stored up.
    Drive(engine, car, {-1.0f, 0.0f, 0.0f}, kFramesPerSecond);
    // The car has to get from z = 27.4 back past 27.0 within one second, starting with the drive
    // still full forwards.
    EXPECT_LT(car->transform()->position().z, 29.5f - 2.5f);
}

TEST_F(VehicleCarTest, DrivesOnASolidFloorAndHasNoGripInTheAir) {
    Engine engine(OneStepPerFrame());
    // The empty optional leaves no ground plane, so the deck is the one thing here that can carry
    // a car.
    Physics::SetGroundHeight(std::nullopt);
    MakeWall({0.0f, 9.5f, 0.0f}, {40.0f, 1.0f, 40.0f}, "Deck");  // top at y = 10
    VehicleCar* onDeck = MakeCar({0.0f, 10.0f, -15.0f}, "OnDeck");
    VehicleCar* falling = MakeCar({100.0f, 50.0f, 0.0f}, "Falling");
    onDeck->SetInput({1.0f, 0.0f, 0.0f});
    falling->SetInput({1.0f, 0.0f, 0.0f});
    // The deck ends at z = 20, 35 m ahead of the start. Covering that from rest in one second
    // would take 70 m/s², so the car is still on it afterwards.
    engine.RunFrames(kFramesPerSecond);
    EXPECT_TRUE(onDeck->grounded());
    EXPECT_GT(onDeck->speed(), 15.0f);
    EXPECT_NEAR(onDeck->transform()->position().y, 10.0f, 0.01f);
    EXPECT_FALSE(falling->grounded());
    // The car is dropping by now, yet this must read exactly zero, so speed() leaves the fall out.
    EXPECT_EQ(falling->speed(), 0.0f) << "wheels in the air push nothing";
    EXPECT_LT(falling->transform()->position().y, 50.0f);
}

TEST_F(VehicleCarTest, SteeringTurnsTheCarTowardTheSideAsked) {
    struct Case {
        float throttle, steer;
        float xSign;
    };
    // Right is +X; backing up with the wheels turned right takes the car to the right as well.
    for (Case c : {Case{1.0f, 1.0f, 1.0f}, Case{1.0f, -1.0f, -1.0f}, Case{-1.0f, 1.0f, 1.0f}}) {
        Engine engine(OneStepPerFrame());
        VehicleCar* car = MakeCar();
        Drive(engine, car, {c.throttle, 0.0f, c.steer}, kFramesPerSecond);
        float x = car->transform()->position().x;
        // The expected sign lets one check serve both sides: x = -0.3 with xSign -1 gives 0.3 and
        // passes, while a turn the wrong way gives a negative number.
        EXPECT_GT(x * c.xSign, 0.05f) << c.throttle << " " << c.steer;
        EXPECT_NEAR(car->transform()->up().y, 1.0f, 1e-4f) << "it turns about the vertical only";
    }
    // Standing still, the wheels turn but the car does not.
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    Drive(engine, car, {0.0f, 1.0f, 1.0f}, kFramesPerSecond);
    // glm::quat takes w first, so this is the identity rotation, and the exact comparison allows
    // no turn at all.
    EXPECT_EQ(car->transform()->rotation(), glm::quat(1, 0, 0, 0));
}

// Steering authority: the wheels' geometry at walking pace, the tyres' grip at speed, with no step
// between the two.
TEST_F(VehicleCarTest, SteeringAuthorityFallsOffSmoothlyWithSpeed) {
    // The engine is never stepped here: the test asks the car's formulas directly, at speeds the
    // car itself does not have.
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    EXPECT_NEAR(car->TurningRadius(0.0f), car->wheelBase / std::tan(glm::radians(car->maxSteerAngle)), 1e-4f);
    float previousYaw = 0.0f, previousRadius = 0.0f;
    for (int kmh = 1; kmh <= 250; ++kmh) {
        SCOPED_TRACE(kmh);
        float v = static_cast<float>(kmh) / 3.6f;
        float radius = car->TurningRadius(v);
        // In radians per second, so v * yaw below is v² / radius, the sideways acceleration on
        // that circle.
        float yaw = v / radius;
        EXPECT_LE(v * yaw, car->maxLateralAcceleration + 1e-3f) << "never more sideways pull than the grip";
        EXPECT_GE(radius, previousRadius) << "faster, never tighter";
        EXPECT_GT(yaw, previousYaw * 0.97f) << "no cliff: a km/h more never takes much of the turn away";
        previousYaw = yaw;
        previousRadius = radius;
        // The inverse: the speed at which a circle of that radius is still driven.
        EXPECT_NEAR(car->CorneringSpeed(radius), v, std::max(0.01f * v, 0.05f));
    }
    EXPECT_EQ(car->CorneringSpeed(car->TurningRadius(0.0f) * 0.9f), 0.0f) << "tighter than the wheels turn";
    // Zero switches the grip limit off rather than meaning no grip, so a 50 m circle then has no
    // highest speed.
    car->maxLateralAcceleration = 0.0f;
    EXPECT_NEAR(car->TurningRadius(40.0f), car->TurningRadius(0.0f), 1e-4f) << "no grip limit: geometry alone";
    EXPECT_TRUE(std::isinf(car->CorneringSpeed(50.0f)));
}

// 0.8 s of full steering at a steady speed, as a player taps the key: a quarter turn and more when
// slow, still a clear change of heading at speed.
TEST_F(VehicleCarTest, AShortSteerTurnsTheCarAtEverySpeed) {
    struct Case {
        float kmh, atLeast, atMost;  // degrees of heading
    };
    for (Case c : {Case{20, 50, 80}, Case{60, 30, 50}, Case{120, 15, 30}}) {
        SCOPED_TRACE(c.kmh);
        Engine engine(OneStepPerFrame());
        VehicleCar* car = MakeCar();
        car->rollingResistance = 0.0f;
        car->rigidbody()->SetVelocity({0.0f, 0.0f, c.kmh / 3.6f});
        Drive(engine, car, {0.0f, 0.0f, 1.0f}, 40);
        glm::vec3 f = car->transform()->forward();
        // The car starts out facing +z, so a turn to the right comes out positive: f = (0.5, 0,
        // 0.87) is 30 degrees, the least allowed at 60 km/h. A turn to the left would be negative
        // and fail.
        float degrees = glm::degrees(std::atan2(f.x, f.z));
        EXPECT_GE(degrees, c.atLeast);
        EXPECT_LE(degrees, c.atMost);
    }
}

TEST_F(VehicleCarTest, InputIsClampedIntoItsRanges) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    // The NaN needs handling of its own, since every ordered comparison with it is false and a
    // plain clamp would let it through. No step is run, so the values must already be in range
    // when read back.
    car->SetInput({3.0f, -2.0f, std::nanf("")});
    EXPECT_EQ(car->input().throttle, 1.0f);
    EXPECT_EQ(car->input().brake, 0.0f);
    EXPECT_EQ(car->input().steer, 0.0f);
}

TEST_F(VehicleCarTest, AKinematicCarIsLeftAlone) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    car->rigidbody()->SetIsKinematic(true);
    // Full throttle and steering for a second must leave position and velocity at exactly zero.
    Drive(engine, car, {1.0f, 0.0f, 1.0f}, kFramesPerSecond);
    EXPECT_EQ(car->transform()->position(), glm::vec3(0.0f));
    EXPECT_EQ(car->rigidbody()->velocity(), glm::vec3(0.0f));
}

TEST_F(VehicleCarTest, ACarWithoutARigidBodyGetsOne) {
    Engine engine(OneStepPerFrame());
    GameObject* go = GameObject::Create("Bare");
    auto* car = go->AddComponent<VehicleCar>();
    ASSERT_NE(car->rigidbody(), nullptr);
    // The body must be the object's own component, so that code reaching it through either path
    // works on the same one.
    EXPECT_EQ(car->rigidbody(), go->GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace cd::test
