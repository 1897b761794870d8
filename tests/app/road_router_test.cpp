#include "app/road_router.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd::test {
namespace {

// A 40 m square building at the origin with a road round it: nodes every 30 m, 30 m out.
class RoadRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        GameObject* building = GameObject::Create("Building");
        auto* box = building->AddComponent<BoxCollider>();
        box->SetSize({40, 20, 40});
        box->SetCenter({0, 10, 0});
        for (float x : {-30.0f, 0.0f, 30.0f})
            for (float z : {-30.0f, 0.0f, 30.0f})
                if (x != 0.0f || z != 0.0f) Node({x, 0, z});
        GameObject* go = GameObject::Create("Car");
        go->AddComponent<Rigidbody>();
        go->AddComponent<BoxCollider>()->SetSize({1.8f, 1.4f, 4.2f});
        car = go->AddComponent<VehicleCar>();
        engine.Step();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
    void Node(glm::vec3 at) {
        GameObject* n = GameObject::Create("Node");
        n->transform()->SetPosition(at);
        n->AddComponent<RoadNode>();
    }
    void PutCar(glm::vec3 at) { car->transform()->SetPosition(at); }

    Engine engine;
    VehicleCar* car = nullptr;
    app::RoadRouter router;
};

TEST_F(RoadRouterTest, AGoalInSightIsDrivenStraightAtAndOneBehindTheBuildingRoundTheRoad) {
    PutCar({0, 0, -45});
    glm::vec3 ahead{10, 0, -40};
    EXPECT_EQ(router.Toward(*car, ahead), ahead);
    EXPECT_TRUE(router.route().empty());
    EXPECT_EQ(router.solids(), 1u) << "the car's own body is no obstacle";
    EXPECT_EQ(router.nodes(), 8u);

    // Behind the building: hop from point to point in sight, as the car would, to the goal.
    glm::vec3 goal{0, 0, 45};
    ASSERT_FALSE(router.Clear({0, 0, -45}, goal));
    glm::vec3 at{0, 0, -45};
    int hops = 0;
    for (; hops < 8; ++hops) {
        glm::vec3 next = router.Toward(*car, goal);
        ASSERT_TRUE(router.Clear(at, next)) << "hop " << hops;
        EXPECT_EQ(router.route().empty(), next == goal);
        if (next == goal) break;
        EXPECT_EQ(router.route().back(), goal);
        at = next;
        PutCar(at);
    }
    EXPECT_EQ(router.Toward(*car, goal), goal);
    // Round one side: to a corner, along it, to the far corner, then the goal is in sight.
    EXPECT_LE(hops, 3);
    EXPECT_GE(hops, 2);
}

TEST_F(RoadRouterTest, WithNoWayRoundTheGoalItselfIsTheAim) {
    // Walled in: nothing it can see leads anywhere, so it heads for the goal and backs off the wall
    // as the autopilot does.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, -50});
    auto* box = wall->AddComponent<BoxCollider>();
    box->SetSize({200, 10, 2});
    app::RoadRouter fresh;
    PutCar({0, 0, -60});
    glm::vec3 goal{0, 0, 45};
    EXPECT_EQ(fresh.Toward(*car, goal), goal);
    EXPECT_TRUE(fresh.route().empty());
}

}  // namespace
}  // namespace cd::test
