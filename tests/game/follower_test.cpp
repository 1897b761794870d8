/*
 * Checks how a marker follows a target's position, with the world built by hand and frames run by
 * engine.Step(). The tests differ in where the target comes from: one leaves it unset, so the main
 * camera is taken when CarSpawner::Inited fires, the other sets it before the marker becomes
 * active and expects the same event to change nothing.
 */
#include "game/follower.h"

#include <gtest/gtest.h>

#include "game/car_spawner.h"
#include "platform/render/camera.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using FollowerTest = WorldTest;

TEST_F(FollowerTest, WithoutATargetItTakesTheMainCameraOnceTheSceneIsReady) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(Camera::kMainCameraTag);
    cam->AddComponent<Camera>();
    cam->transform()->SetPosition({10, 2, 30});
    GameObject* marker = GameObject::Create("Marker");
    marker->transform()->SetEulerAngles({0, 45, 0});
    auto* follower = marker->AddComponent<Game::Follower>();
    engine.Step();
    EXPECT_EQ(marker->transform()->position(), glm::vec3(0)) << "nothing to follow yet";

    Game::CarSpawner::Inited.Invoke();
    EXPECT_EQ(follower->target.get(), cam);
    EXPECT_EQ(Game::CarSpawner::Inited.ListenerCount(), 0u) << "it listens once";
    cam->transform()->SetPosition({-4, 1, 8});
    engine.Step();
    // The camera stands at (-4, 1, 8) and no offset was set here, so the height 8.5 is 1 plus a
    // default of 7.5.
    EXPECT_EQ(marker->transform()->position(), glm::vec3(-4, 8.5f, 8));
    EXPECT_FLOAT_EQ(marker->transform()->eulerAngles().y, 45.0f) << "rotation untouched";
}

TEST_F(FollowerTest, AConfiguredTargetIsKept) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(Camera::kMainCameraTag);
    cam->AddComponent<Camera>();
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({1, 0, 2});
    GameObject* marker = GameObject::Create("Marker");
    // The marker stays inactive until target and offset are set, so the follower first becomes
    // active with both in place.
    marker->SetActive(false);
    auto* follower = marker->AddComponent<Game::Follower>();
    follower->target = car;
    follower->offset = {0, 50, 0};
    marker->SetActive(true);
    Game::CarSpawner::Inited.Invoke();
    engine.Step();
    EXPECT_EQ(follower->target.get(), car);
    EXPECT_EQ(marker->transform()->position(), glm::vec3(1, 50, 2));
}

}  // namespace
}  // namespace cd::test
