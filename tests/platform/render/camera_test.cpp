#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"

namespace cd::test {
namespace {

// Expected values worked out by hand from the pinhole model: with a vertical field of view f and
// aspect a, a point at depth z and offset (x, y) lands at x / (z tan(f/2) a) and y / (z tan(f/2))
// in -1..1 across the screen.
struct ProjectionCase {
    const char* name;
    glm::vec3 cameraPosition;
    glm::vec3 cameraEuler;
    float fieldOfView;
    glm::ivec2 screen;
    glm::vec3 world;
    glm::vec3 expected;  // pixels from the bottom-left, depth
};

class WorldToScreen : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(WorldToScreen, ProjectsToPixelsAndDepth) {
    Engine engine;
    const ProjectionCase& c = GetParam();
    Screen::SetResolution(c.screen.x, c.screen.y);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition(c.cameraPosition);
    go->transform()->SetEulerAngles(c.cameraEuler);
    auto* cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(c.fieldOfView);
    glm::vec3 p = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(p.x, c.expected.x, 0.05f);
    EXPECT_NEAR(p.y, c.expected.y, 0.05f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
}

const glm::ivec2 kHd{1920, 1080};

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToScreen,
    ::testing::Values(
        ProjectionCase{"AheadIsTheCentre", {0, 0, 0}, {0, 0, 0}, 60, kHd, {0, 0, 10}, {960, 540, 10}},
        ProjectionCase{"TopEdge", {0, 0, 0}, {0, 0, 0}, 60, kHd, {0, 5.773503f, 10}, {960, 1080, 10}},
        ProjectionCase{"RightEdge", {0, 0, 0}, {0, 0, 0}, 60, kHd, {10.264450f, 0, 10}, {1920, 540, 10}},
        ProjectionCase{"MovedCamera", {5, 2, -10}, {0, 0, 0}, 60, kHd, {5, 2, 0}, {960, 540, 10}},
        // Behind the camera the depth is negative and the point comes out mirrored.
        ProjectionCase{"StraightBehind", {0, 0, 0}, {0, 0, 0}, 60, kHd, {0, 0, -5}, {960, 540, -5}},
        ProjectionCase{"BehindUpAndRight", {0, 0, 0}, {0, 0, 0}, 60, kHd, {2, 1, -10}, {772.93f, 446.47f, -10}},
        // Turned to look along +X: world -Z is on its right.
        ProjectionCase{"TurnedRight", {0, 0, 0}, {0, 90, 0}, 60, kHd, {10, 0, -2}, {1147.07f, 540, 10}},
        ProjectionCase{"TurnedRightTargetBehind", {0, 0, 0}, {0, 90, 0}, 60, kHd, {-10, 0, 0}, {960, 540, -10}},
        // Pitched to look straight down: world +Z is the top of the screen.
        ProjectionCase{"LookingDown", {0, 10, 0}, {90, 0, 0}, 60, kHd, {0, 0, 1}, {960, 633.53f, 10}},
        ProjectionCase{"OtherScreenAndFieldOfView", {0, 0, 0}, {0, 0, 0}, 90, {800, 600}, {1, 0, 1}, {700, 300, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, ViewportAndScreenPointsConvertByTheScreenSize) {
    Engine engine;
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    EXPECT_EQ(cam->ScreenToViewportPoint({960, 270, 5}), glm::vec3(0.5f, 0.25f, 5));
    EXPECT_EQ(cam->ViewportToScreenPoint({0.25f, 1, -2}), glm::vec3(480, 1080, -2));
    glm::vec3 v = cam->WorldToViewportPoint({0, 0, 3});
    EXPECT_NEAR(v.x, 0.5f, 1e-6f);
    EXPECT_NEAR(v.y, 0.5f, 1e-6f);
}

TEST(CameraTest, APointInTheCameraPlaneStaysFinite) {
    Engine engine;
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    glm::vec3 p = cam->WorldToScreenPoint({3, 0, 0});
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_GT(p.x, 1920.0f) << "far off to the right, where it is";
    EXPECT_EQ(p.z, 0.0f);
}

TEST(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject::Create("Untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* off = GameObject::Create("Off");
    off->SetTag("MainCamera");
    off->AddComponent<Camera>()->SetEnabled(false);
    GameObject* asleep = GameObject::Create("Asleep");
    asleep->SetTag("MainCamera");
    asleep->AddComponent<Camera>();
    asleep->SetActive(false);
    GameObject* on = GameObject::Create("On");
    on->SetTag("MainCamera");
    auto* main = on->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    off->GetComponent<Camera>()->SetEnabled(true);
    EXPECT_EQ(Camera::main(), off->GetComponent<Camera>());
}

TEST(CameraTest, TheScreenSizeIsASettingOfTheRun) {
    {
        Engine first;
        Screen::SetResolution(640, 480);
        EXPECT_EQ(Screen::width(), 640);
        EXPECT_THROW(Screen::SetResolution(0, 480), std::invalid_argument);
        EXPECT_EQ(Screen::height(), 480);
    }
    Engine second;
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
}

}  // namespace
}  // namespace cd::test
