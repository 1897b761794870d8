/*
 * Drags on a surface and checks that the camera circles the pivot at constant height and distance
 * while still facing it. DragArea takes the drags and RotateCamera, on the same object, turns
 * their horizontal part into degrees through its speed.
 */
#include "props/rotate_camera.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/drag_area.h"

namespace cd::test {
namespace {

// Compares with a tolerance, as turning by sines and cosines leaves small rounding errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(RotateCameraTest, HorizontalDragsOrbitTheCameraAboutThePivot) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    GameObject* pivot = GameObject::Create("Car");
    pivot->transform()->SetPosition({2, 0, 0});
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({2, 2, -10});
    Camera* camera = cam->AddComponent<Camera>();
    GameObject* surface = GameObject::Create("DragSurface");
    auto* rotate = surface->AddComponent<RotateCamera>();  // before its drag area, on purpose
    rotate->camera = camera;
    rotate->pivot = pivot;
    rotate->speed = 0.5f;
    auto* area = surface->AddComponent<DragArea>();
    engine.Step();

    ASSERT_TRUE(area->BeginDrag());
    area->Drag({180, 37});  // 90 degrees; the vertical part plays no part
    // 180 times a speed of 0.5 is 90 degrees, which turns the offset from the pivot from (0, 2,
    // -10) to (-10, 2, 0).
    ExpectNear(cam->transform()->position(), {2 - 10, 2, 0});
    ExpectNear(cam->transform()->forward(), {1, 0, 0});  // still facing the pivot
    // Two drags of -45 degrees each must add up to undo the first.
    area->Drag({-90, 0});
    area->Drag({-90, 0});
    ExpectNear(cam->transform()->position(), {2, 2, -10});
    ExpectNear(cam->transform()->forward(), {0, 0, 1});
    area->EndDrag();

    // Switched off, it no longer listens.
    rotate->SetEnabled(false);
    area->BeginDrag();
    area->Drag({180, 0});
    ExpectNear(cam->transform()->position(), {2, 2, -10});
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
