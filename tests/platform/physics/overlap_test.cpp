/*
 * Checks which colliders Physics::OverlapSphere writes into the caller's buffer, in what order,
 * and at which moment it sees changes. The first test covers layers, triggers, buffer size and
 * deactivation; the second covers scaled and turned shapes and a body moved between steps. Results
 * are compared by object name through Names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "physics_fixture.h"
#include "platform/core/scene_manager.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

using OverlapTest = PhysicsTest;

// Reads just the first n entries, n being the count the query returned; entries after that may be
// null or left from an earlier query.
std::vector<std::string> Names(std::span<Collider*> found, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(found[static_cast<size_t>(i)]->gameObject()->name());
    return out;
}

constexpr int kRoad = 10;

TEST_F(OverlapTest, FindsCollidersOnTheMaskNearestFirstAndStopsAtTheBufferSize) {
    Engine engine(OneStepPerFrame());
    // Created out of order, so that a nearest-first result can't come from the order of creation.
    for (float z : {30.0f, 5.0f, 45.0f, 20.0f, 12.0f}) {
        GameObject* node = Place("Node" + std::to_string(static_cast<int>(z)), {0, 0, z});
        node->SetLayer(kRoad);
        AddBox(node, {1, 1, 1});
    }
    GameObject* marker = Place("Marker", {0, 0, 8});  // a trigger on the road layer
    marker->SetLayer(kRoad);
    AddBall(marker, 0.5f, true);
    AddBox(Place("House", {0, 0, 2}), {1, 1, 1});  // nearer, but on another layer
    // No step has run: colliders made this frame are found all the same.
    std::array<Collider*, 3> three{};
    // Five road colliders lie within 40, but the buffer holds three, and it gets the nearest ones:
    // surfaces at 4.5, 7.5 and 11.5.
    int n = Physics::OverlapSphere({0, 0, 0}, 40, three, LayerBit(kRoad));
    EXPECT_EQ(n, 3);
    EXPECT_THAT(Names(three, n), ElementsAre("Node5", "Marker", "Node12"));
    // Leaving out the trigger frees a place in the buffer, which Node20 takes.
    n = Physics::OverlapSphere({0, 0, 0}, 40, three, LayerBit(kRoad), QueryTriggers::Ignore);
    EXPECT_THAT(Names(three, n), ElementsAre("Node5", "Node12", "Node20"));

    std::array<Collider*, 20> twenty{};
    n = Physics::OverlapSphere({0, 0, 0}, 40, twenty);
    EXPECT_THAT(Names(twenty, n), ElementsAre("House", "Node5", "Marker", "Node12", "Node20", "Node30"))
        << "Node45 is beyond the radius";
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 40, twenty, LayerBit(3)), 0);
    // An empty buffer is allowed and gives a count of zero.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 40, std::span<Collider*>()), 0);

    // No step follows, so the deactivation must count for the very next query.
    SceneManager::GetActiveScene()->Find("Node12")->SetActive(false);
    n = Physics::OverlapSphere({0, 0, 0}, 40, three, LayerBit(kRoad), QueryTriggers::Ignore);
    EXPECT_THAT(Names(three, n), ElementsAre("Node5", "Node20", "Node30")) << "a deactivated collider is gone";
}

TEST_F(OverlapTest, MeasuresToTheScaledVolumeAndSeesBodiesWhereTheStepLeftThem) {
    Engine engine(OneStepPerFrame());
    // A sphere of radius 1 on an object scaled by 10: its surface is 5 from the probe, its centre 15.
    GameObject* dome = Place("Dome", {15, 0, 0});
    dome->transform()->SetLocalScale(glm::vec3(10));
    AddBall(dome, 1.0f);
    // A long turned box whose near end reaches the probe while its centre is far off.
    GameObject* wall = Place("Wall", {0, 0, -8});
    // The quarter turn lays the 20 m side along x, leaving half a metre of thickness on either
    // side of z = -8, so the near face is at z = -7.5.
    wall->transform()->SetEulerAngles({0, 90, 0});
    AddBox(wall, {1, 1, 20})->SetCenter({0, 0, 0});
    std::array<Collider*, 4> found{};
    EXPECT_THAT(Names(found, Physics::OverlapSphere({0, 0, 0}, 6, found)), ElementsAre("Dome"));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, -1}, 6, found), 1) << "the turned wall lies along x, 6.5 off";
    // From z = -2 the dome's surface is sqrt(15² + 2²) - 10 = 5.13 away and the wall's face 5.5,
    // hence this order.
    EXPECT_THAT(Names(found, Physics::OverlapSphere({0, 0, -2}, 6, found)), ElementsAre("Dome", "Wall"));

    GameObject* car = Place("Car", {0, 0.5f, 30});
    AddBox(car, {1, 1, 1});
    Rigidbody* rb = AddBody(car, true);
    engine.Step();
    // Queries go on finding the body at its old place until the next step, unlike new colliders,
    // which are found at once.
    rb->SetPosition({0, 0.5f, 50});
    EXPECT_THAT(Names(found, Physics::OverlapSphere({0, 0, 30}, 1, found)), ElementsAre("Car"));
    engine.Step();
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 30}, 1, found), 0);
    EXPECT_THAT(Names(found, Physics::OverlapSphere({0, 0, 50}, 1, found)), ElementsAre("Car"));
}

}  // namespace
}  // namespace cd::test
