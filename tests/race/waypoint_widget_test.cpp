/*
 * Checks where the waypoint marker puts its icon on the screen, what distance it shows and when it
 * hides. Each test moves the car or the target, hands the target to the widget and steps the
 * engine once, since placing, measuring and hiding happen in the frame's update. The camera
 * decides the projected position, while the player's car decides the distance and whether the
 * target counts as behind.
 */
#include "race/waypoint_widget.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace cd::test {
namespace {

// A 1920 x 1080 screen, the main camera at (0, 2, -6) looking along +z, the player's car and a
// marker with a 64-pixel icon.
class WaypointWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        cam->transform()->SetPosition({0, 2, -6});
        camera = cam->AddComponent<Camera>();
        car = GameObject::Create("Car");
        VehicleRegistry::RegisterPlayerVehicle(car->AddComponent<VehicleCar>());
        target = GameObject::Create("Target");

        marker = GameObject::Create("Waypoint");
        // The marker is inactive until its icon and label are assigned, so the widget does not go
        // live with null ones.
        marker->SetActive(false);
        widget = marker->AddComponent<UI::WaypointWidget>();
        GameObject* icon = GameObject::Create("Icon", marker);
        icon->AddComponent<RectTransform>()->SetSize({64, 64});
        widget->icon = icon->AddComponent<Image>();
        widget->metersLabel = GameObject::Create("Meters", marker)->AddComponent<Text>();
        marker->SetActive(true);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    glm::vec3 IconAt() const { return widget->icon->transform()->position(); }

    // As a member the engine exists before SetUp creates objects and lasts until after TearDown.
    // The pointers below own nothing.
    Engine engine;
    Camera* camera = nullptr;
    GameObject* car = nullptr;
    GameObject* target = nullptr;
    GameObject* marker = nullptr;
    UI::WaypointWidget* widget = nullptr;
};

TEST_F(WaypointWidgetTest, TheIconSitsOnTheTargetInsideTheScreensEdgesAndDropsToTheBottomBehind) {
    struct Case {
        const char* what;
        glm::vec3 carAt, targetAt;
        enum { Projected, Clamped, Left, Right, Top, Bottom } x, y;
    };
    // w is half of the 64-pixel icon, so its centre stays within 32 to 1888 across and 32 to 1048
    // up, and the whole icon remains visible.
    const float w = 32, W = 1920, H = 1080;
    // The last two cases separate the car's view from the camera's. A target at z -20 lies behind
    // the car at 0 and drops to the bottom; one at -10 lies behind the camera at -6 but ahead of
    // the car at -20, so its projection is merely clamped.
    for (const Case& c : {
             Case{"in view", {0, 0, 0}, {2, 1, 20}, Case::Projected, Case::Projected},
             Case{"off the left edge", {0, 0, 0}, {-100, 0, 20}, Case::Left, Case::Clamped},
             Case{"off the right edge", {0, 0, 0}, {100, 0, 20}, Case::Right, Case::Clamped},
             Case{"above the top", {0, 0, 0}, {0, 100, 20}, Case::Projected, Case::Top},
             Case{"behind, away from the car's view", {0, 0, 0}, {5, 0, -20}, Case::Clamped, Case::Bottom},
             Case{"behind the camera, ahead of the car", {0, 0, -20}, {0, 0, -10}, Case::Clamped, Case::Clamped},
         }) {
        SCOPED_TRACE(c.what);
        car->transform()->SetPosition(c.carAt);
        target->transform()->SetPosition(c.targetAt);
        widget->SetTarget(target->transform());
        engine.Step();
        glm::vec3 p = camera->WorldToScreenPoint(c.targetAt);
        // The enum in Case has no name, so the parameter is auto.
        auto expect = [&](auto kind, float projected, float size) {
            switch (kind) {
                case Case::Projected:
                    return projected;
                case Case::Clamped:
                    return std::clamp(projected, w, size - w);
                case Case::Left:
                case Case::Bottom:
                    return w;
                default:
                    return size - w;
            }
        };
        EXPECT_NEAR(IconAt().x, expect(c.x, p.x, W), 1e-3f);
        EXPECT_NEAR(IconAt().y, expect(c.y, p.y, H), 1e-3f);
        EXPECT_EQ(IconAt().z, 0.0f);
    }
}

TEST_F(WaypointWidgetTest, TheDistanceIsInWholeMetresTruncated) {
    car->transform()->SetPosition({0, 0, 0});
    target->transform()->SetPosition({0, 0, 12.9f});
    widget->SetTarget(target->transform());
    engine.Step();
    // The distance is taken from the car, 12.9 metres, and cut to 12. From the camera it would be
    // about 19.
    EXPECT_EQ(widget->metersLabel->text(), "12m");
}

TEST_F(WaypointWidgetTest, WithoutThePlayersCarTheIconStaysAndWithoutATargetTheMarkerHides) {
    target->transform()->SetPosition({2, 1, 20});
    widget->SetTarget(target->transform());
    engine.Step();
    glm::vec3 placed = IconAt();
    VehicleRegistry::RegisterPlayerVehicle(nullptr);
    target->transform()->SetPosition({-100, 0, 20});
    engine.Step();
    // Without a car the update leaves the icon alone, although the target has moved off the left
    // edge.
    EXPECT_EQ(IconAt(), placed);

    widget->SetTarget(nullptr);
    engine.Step();
    EXPECT_FALSE(marker->activeSelf());
    widget->SetTarget(target->transform());
    // No step comes in between: SetTarget itself switches the marker on.
    EXPECT_TRUE(marker->activeSelf()) << "a new target brings it back";
}

}  // namespace
}  // namespace cd::test
