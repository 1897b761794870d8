/*
 * Checks the way from a physics overlap search to a road node: the search returns colliders on the
 * node layer, and FromCollider turns a collider into its node. One test uses the "road_node"
 * template, the other builds objects by hand to fix the direction of the lookup.
 */
#include "platform/traffic/road_node.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/physics/sphere_collider.h"

namespace cd::test {
namespace {

class RoadNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_F(RoadNodeTest, TheOverlapSearchFindsANodeThroughItsCollider) {
    Engine engine;
    glm::quat heading = EulerToQuat({0, 90, 0});
    GameObject* node = Templates::Instantiate("road_node", glm::vec3(30, 0, 0), heading);
    auto* ball = node->GetComponent<SphereCollider>();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isTrigger());
    EXPECT_EQ(node->layer(), RoadNode::kLayer);

    std::array<Collider*, 20> found{};
    // The node is 30 m away, so a reach of 40 finds it; the search with 20 below misses it, so its
    // collider must be smaller than 10 m in radius.
    int n = Physics::OverlapSphere({0, 0, 0}, 40.0f, found, RoadNode::kLayerMask);
    ASSERT_EQ(n, 1);
    RoadNode* hit = RoadNode::FromCollider(*found[0]);
    ASSERT_EQ(hit, node->GetComponent<RoadNode>());
    EXPECT_EQ(hit->position(), glm::vec3(30, 0, 0));
    // The dot product of two equal unit quaternions is 1.
    EXPECT_NEAR(glm::dot(hit->rotation(), heading), 1.0f, 1e-5f);

    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 20.0f, found, RoadNode::kLayerMask), 0) << "out of reach";
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 40.0f, found, LayerBit(0)), 0) << "another layer";
}

TEST_F(RoadNodeTest, ANodeIsFoundThroughAColliderOnAChildButNotOnAParent) {
    Engine engine;
    GameObject* node = GameObject::Create("Node");
    node->AddComponent<RoadNode>();
    // The lookup goes from the collider's object up through its parents, so a node above is found
    // and one below, as under the lamp, is not.
    GameObject* marker = GameObject::Create("Marker", node);
    auto* below = marker->AddComponent<SphereCollider>();
    EXPECT_EQ(RoadNode::FromCollider(*below), node->GetComponent<RoadNode>());

    GameObject* lamp = GameObject::Create("Lamp");
    auto* lampCollider = lamp->AddComponent<SphereCollider>();
    GameObject* child = GameObject::Create("NodeUnderLamp", lamp);
    child->AddComponent<RoadNode>();
    EXPECT_EQ(RoadNode::FromCollider(*lampCollider), nullptr);
}

}  // namespace
}  // namespace cd::test
