/*
 * Writes small JSON scenes into a temporary folder, loads them through SceneManager and checks the
 * colliders and bodies that result. One scene is valid and is run until its car has landed; the
 * other has a bad size and must fail with a message that names the field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "physics_fixture.h"
#include "platform/core/scene_manager.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

using PhysicsSceneFileTest = PhysicsTest;

// Writes the file while the Engine's argument is being worked out, so the scene exists before the
// engine starts. The caller declares the TempDir first, which keeps the folder until the engine is
// gone.
EngineOptions WithScene(const TempDir& dir, const std::string& name, const std::string& json) {
    std::filesystem::create_directories(dir.path() / "scenes");
    WriteFile(dir.path() / "scenes" / (name + ".json"), json);
    EngineOptions o = OneStepPerFrame();
    o.resources = dir.path();
    return o;
}

TEST_F(PhysicsSceneFileTest, ScenesDeclareCollidersAndRigidBodies) {
    TempDir dir;
    Engine engine(WithScene(dir, "yard", R"({"objects": [
      {"name": "Pickup", "layer": 10, "position": [0, 0.5, 6], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.5, "center": [0, 0.5, 0]}]},
      {"name": "Car", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "mass": 1200, "useGravity": true, "isKinematic": false, "velocity": [0, 0, 2]},
        {"type": "BoxCollider", "size": [2, 1, 4], "center": [0, 0.5, 0]}]}
    ]})"));
    ASSERT_TRUE(SceneManager::LoadScene("yard"));
    // The scene's objects are looked up only after a step has followed the load.
    engine.Step();
    Scene* scene = SceneManager::GetActiveScene();
    auto* ball = scene->Find("Pickup")->GetComponent<SphereCollider>();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isTrigger());
    EXPECT_EQ(ball->center(), glm::vec3(0, 0.5f, 0));
    auto* rb = scene->Find("Car")->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 1200);
    EXPECT_EQ(scene->Find("Car")->GetComponent<BoxCollider>()->size(), glm::vec3(2, 1, 4));
    engine.RunFrames(100);
    // It fell onto the ground and rolled on at 2 m/s: its box (centred 0.5 up) rests on y = 0.
    glm::vec3 p = rb->position();
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    // One step plus 100 frames make 101 * 0.02 = 2.02 s at 2 m/s, about 4.04 m; landing takes none
    // of the forward speed.
    EXPECT_NEAR(p.z, 2.0f * 2.02f, 0.05f);
    std::array<Collider*, 2> found{};
    // The ball's centre is at 0.5 + 0.5 = 1 in height. The car's front has reached z = 6.04 by now
    // and covers this point too, so the layer mask is what keeps the count at one.
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 6}, 0.1f, found, LayerBit(10)), 1);
    EXPECT_EQ(found[0], ball);
}

TEST_F(PhysicsSceneFileTest, ANegativeSizeIsALoadErrorNamingTheField) {
    TempDir dir;
    Engine engine(WithScene(dir, "bad", R"({"objects": [{"name": "Box", "components": [
        {"type": "BoxCollider", "size": [1, -1, 1]}]}]})"));
    // Must exist before the load, or the error would be missed.
    LogCapture log;
    SceneManager::LoadScene("bad");
    engine.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BoxCollider on 'Box': size must be finite and not negative"));
    // No other scene was loaded before, so a failed load leaves none active.
    EXPECT_EQ(SceneManager::GetActiveScene(), nullptr);
}

}  // namespace
}  // namespace cd::test
