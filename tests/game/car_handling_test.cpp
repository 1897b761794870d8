#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "configs/car_stats.h"
#include "platform/core/scene_file.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_car.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

constexpr float kStep = 0.02f;  // the fixture's frame: one physics step

// The figures the cars are tuned to, on flat ground from a standstill at full throttle: seconds to
// 100 km/h, and the radius in m of the circle driven at full lock at 20, 60 and 120 km/h.
struct Tuning {
    int car;
    float to100;
    float r20, r60, r120;
};
constexpr Tuning kTuning[] = {
    {0, 4.32f, 3.85f, 15.8f, 61.8f}, {1, 3.72f, 3.85f, 15.8f, 61.8f}, {2, 3.28f, 3.97f, 15.8f, 61.8f},
    {3, 2.92f, 3.85f, 15.8f, 61.8f}, {4, 2.66f, 3.74f, 15.8f, 61.8f}, {5, 2.50f, 3.85f, 15.8f, 61.8f},
    {6, 2.38f, 3.74f, 15.8f, 61.8f}, {7, 2.28f, 3.64f, 15.7f, 61.8f},
};

// The number a statistics text starts with ("150 km/h", "95 hp").
float Leading(const std::string& text) { return std::stof(text); }

class CarHandlingTest : public WorldTest {
protected:
    VehicleCar* Spawn(int id) {
        GameObject* go =
            Templates::Instantiate("Car_" + std::to_string(id) + "_Game", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        return go->GetComponent<VehicleCar>();
    }
    // Seconds of full throttle from a standstill until the car does kmh; -1 when it never does.
    float TimeTo(VehicleCar* car, float kmh, float within) {
        car->SetInput({1.0f, 0.0f, 0.0f});
        for (int i = 1; i <= static_cast<int>(within / kStep); ++i) {
            engine.Step();
            if (car->speed() >= kmh) return static_cast<float>(i) * kStep;
        }
        return -1.0f;
    }
    // The radius of the path driven at full lock at kmh, m, from the turn over a fifth of a second.
    float Circle(VehicleCar* car, float kmh) {
        car->Stop();
        car->rollingResistance = 0.0f;
        car->rigidbody()->SetVelocity(car->transform()->forward() * (kmh / 3.6f));
        car->SetInput({0.0f, 0.0f, 1.0f});
        engine.Step();
        glm::vec3 from = car->transform()->forward();
        glm::vec3 at = car->transform()->position();
        float travelled = 0.0f;
        for (int i = 0; i < 10; ++i) {
            engine.Step();
            travelled += glm::length(car->transform()->position() - at);
            at = car->transform()->position();
        }
        float turned = std::acos(std::clamp(glm::dot(from, car->transform()->forward()), -1.0f, 1.0f));
        return travelled / turned;
    }
};

TEST_F(CarHandlingTest, EachCarPullsAwayAndTopsOutAsItsStatisticsSay) {
    float previous = 1e9f;
    for (const Tuning& t : kTuning) {
        SCOPED_TRACE("car " + std::to_string(t.car));
        auto stats = Configs::CarStats::Load(t.car);
        ASSERT_TRUE(stats);
        VehicleCar* car = Spawn(t.car);
        ASSERT_TRUE(car);
        EXPECT_EQ(car->maxSpeed, Leading(stats->speed)) << "the garage's top speed is the car's";
        EXPECT_EQ(car->enginePower, Leading(stats->power)) << "the garage's power is the car's";

        // A real pull-away: well past the reset button's 3 units/s within the half second (30
        // frames) of pedal after which a car that has not got going is offered a reset.
        car->SetInput({1.0f, 0.0f, 0.0f});
        for (int i = 0; i < 25; ++i) engine.Step();
        EXPECT_GT(car->speed() / 3.6f, 3.5f);
        for (int i = 25; i < 50; ++i) engine.Step();
        EXPECT_GT(car->transform()->position().z, 3.5f) << "metres in the first second";

        car->Stop();
        float to100 = TimeTo(car, 100.0f, 20.0f);
        EXPECT_NEAR(to100, t.to100, 0.1f);
        EXPECT_LT(to100, previous) << "more power, sooner at 100";
        previous = to100;

        // The top speed is reached, not only approached (within 11 s of the start), and never passed.
        float toTop = TimeTo(car, car->maxSpeed - 0.01f, 11.0f - to100);
        EXPECT_GT(toTop, 0.0f);
        for (int i = 0; i < 100; ++i) {
            engine.Step();
            ASSERT_LE(car->speed(), car->maxSpeed + 1e-3f);
        }
        Destroy(car->gameObject());
        engine.Step();
    }
}

TEST_F(CarHandlingTest, EachCarTurnsTightWhenSlowAndWideWhenFast) {
    for (const Tuning& t : kTuning) {
        SCOPED_TRACE("car " + std::to_string(t.car));
        VehicleCar* car = Spawn(t.car);
        EXPECT_NEAR(Circle(car, 20.0f), t.r20, 0.1f);
        EXPECT_NEAR(Circle(car, 60.0f), t.r60, 0.3f);
        EXPECT_NEAR(Circle(car, 120.0f), t.r120, 1.0f);
        EXPECT_NEAR(Circle(car, 120.0f), car->TurningRadius(120.0f / 3.6f), 1.0f) << "it drives what it reports";
        Destroy(car->gameObject());
        engine.Step();
    }
}

}  // namespace
}  // namespace cd::test
