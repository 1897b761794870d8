/*
 * Checks that an AI driver steers a car along a list of waypoints, reports the points it passes
 * and handles points, drivers and cars that are missing or switched off. Most tests start from the
 * same square route, subscribe to onPointReached to record indexes, and run frames until a
 * condition holds. The frame limits turn a driver that gets stuck into a failed assertion instead
 * of an endless run.
 */
#include "platform/vehicle/vehicle_ai_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using VehicleAiDriverTest = VehicleTest;

// A waypoint is a plain object with a position, so a test can remove one from the world by
// destroying it.
GameObject* Point(const glm::vec3& at, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    return go;
}

// What MakeSquare hands back. The points are kept so that a test can destroy one after the driver
// has been given the list.
struct Route {
    VehicleCar* car;
    VehicleAiDriver* driver;
    std::vector<GameObject*> points;
    std::vector<size_t> reached;
};

// A car at the origin facing +Z and an AI driver on a square of 40 m sides.
Route MakeSquare(bool loop) {
    Route r;
    r.car = MakeCar();
    // The last point is where the car starts. An open route therefore goes all the way round, and
    // being close to P3 at the start must not count as reaching it.
    r.points = {Point({0, 0, 40}, "P0"), Point({40, 0, 40}, "P1"), Point({40, 0, 0}, "P2"), Point({0, 0, 0}, "P3")};
    r.driver = r.car->gameObject()->AddComponent<VehicleAiDriver>();
    r.driver->loop = loop;
    r.driver->SetWaypoints(r.points);
    return r;
}

TEST_F(VehicleAiDriverTest, PassesItsPointsInOrderAndStopsAfterTheLast) {
    Engine engine(OneStepPerFrame());
    Route r = MakeSquare(false);
    std::vector<size_t> reached;
    r.driver->onPointReached.SubscribeUnowned([&](size_t i) { reached.push_back(i); });
    ASSERT_TRUE(engine.RunUntil([&] { return r.driver->finished(); }, 60 * kFramesPerSecond));
    EXPECT_THAT(reached, ElementsAre(0, 1, 2, 3));
    engine.RunFrames(5 * kFramesPerSecond);
    EXPECT_EQ(r.car->speed(), 0.0f) << "the end of an open route is a stop";
    glm::vec3 p = r.car->transform()->position();
    // P3 is the origin, so the length of the position on the ground plane is the distance to the
    // last point.
    EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 25.0f) << "it stopped near the last point";
    // Repeated after five more seconds to show that a finished route reports nothing further.
    EXPECT_THAT(reached, ElementsAre(0, 1, 2, 3));
}

TEST_F(VehicleAiDriverTest, ALoopStartsOverAndHoldsTheCruiseSpeedOnStraights) {
    Engine engine(OneStepPerFrame());
    Route r = MakeSquare(true);
    r.driver->cruiseSpeed = 30.0f;
    std::vector<size_t> reached;
    float fastest = 0.0f;
    r.driver->onPointReached.SubscribeUnowned([&](size_t i) { reached.push_back(i); });
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            // The condition is also used to sample the speed while the run goes on, because the
            // speed at the end says nothing about the straights.
            fastest = std::max(fastest, r.car->speed());
            // Six is one lap of four points and two more, enough to see the index go from 3 back
            // to 0.
            return reached.size() >= 6;
        },
        120 * kFramesPerSecond));
    EXPECT_THAT(reached, ElementsAre(0, 1, 2, 3, 0, 1));
    EXPECT_FALSE(r.driver->finished());
    EXPECT_GT(fastest, 25.0f);
    EXPECT_LT(fastest, 30.0f + 10.0f);
}

TEST_F(VehicleAiDriverTest, ADestroyedPointIsSkipped) {
    Engine engine(OneStepPerFrame());
    Route r = MakeSquare(false);
    Destroy(r.points[1]);
    std::vector<size_t> reached;
    r.driver->onPointReached.SubscribeUnowned([&](size_t i) { reached.push_back(i); });
    ASSERT_TRUE(engine.RunUntil([&] { return r.driver->finished(); }, 60 * kFramesPerSecond));
    // Indexes keep their place in the original list: without P1 the driver reports 0, 2, 3 and
    // does not renumber to 0, 1, 2.
    EXPECT_THAT(reached, ElementsAre(0, 2, 3));
}

TEST_F(VehicleAiDriverTest, ADisabledDriverLeavesTheCarBrakingUntilEnabledAgain) {
    Engine engine(OneStepPerFrame());
    Route r = MakeSquare(false);
    engine.RunFrames(2 * kFramesPerSecond);
    ASSERT_GT(r.car->speed(), 10.0f);
    r.driver->SetEnabled(false);
    engine.RunFrames(3 * kFramesPerSecond);
    // A driver that merely stopped updating would leave its last throttle on the car. An exact
    // zero shows that the car is braked.
    EXPECT_EQ(r.car->speed(), 0.0f);
    r.driver->SetEnabled(true);
    engine.RunFrames(2 * kFramesPerSecond);
    EXPECT_GT(r.car->speed(), 10.0f);
}

TEST_F(VehicleAiDriverTest, WithoutPointsTheCarStandsAndADriverWithoutACarDoesNothing) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    // Throttle is given before the driver is added, so a car at rest at the end shows that a
    // driver without points overrides it.
    car->SetInput({1.0f, 0.0f, 0.0f});
    car->gameObject()->AddComponent<VehicleAiDriver>();
    GameObject* lone = GameObject::Create("NoCar");
    // This driver has a route but no car on its object. It passes by getting through the frames
    // without a failure.
    lone->AddComponent<VehicleAiDriver>()->SetWaypoints({Point({0, 0, 10}, "P")});
    engine.RunFrames(kFramesPerSecond);
    EXPECT_EQ(car->speed(), 0.0f);
}

}  // namespace
}  // namespace cd::test
