/*
 * Checks where the marker of a goal is drawn, when it hides and what distance it shows. A test
 * places the target, hands it to the widget, runs a frame and reads the icon and the distance line
 * in screen pixels, with y growing upwards from the bottom edge. Expected places come from the
 * camera's own projection, held inside the screen by half the size of what is drawn. The player's
 * car counts as well as the camera: the distance is measured from it, and a goal behind the camera
 * but ahead of the car is not sent to the bottom edge.
 */
#include "race/waypoint_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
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
        // Console logging is a global switch, so TearDown() has to turn it back on for the tests
        // that follow.
        Log::SetConsoleEnabled(false);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        cam->transform()->SetPosition({0, 2, -6});
        camera = cam->AddComponent<Camera>();
        car = GameObject::Create("Car");
        VehicleRegistry::RegisterPlayerVehicle(car->AddComponent<VehicleCar>());
        target = GameObject::Create("Target");

        marker = GameObject::Create("Waypoint");
        // The marker is built switched off and activated last, so the widget first becomes active
        // with its icon and its label already assigned.
        marker->SetActive(false);
        widget = marker->AddComponent<UI::WaypointWidget>();
        GameObject* icon = GameObject::Create("Icon", marker);
        icon->AddComponent<RectTransform>()->SetSize({64, 64});
        widget->icon = icon->AddComponent<Image>();
        widget->metersLabel = GameObject::Create("Meters", marker)->AddComponent<Text>();
        marker->SetActive(true);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // This is the icon's centre, so its edges lie 32 pixels to each side of it.
    glm::vec3 IconAt() const { return widget->icon->transform()->position(); }

    Engine engine;
    Camera* camera = nullptr;
    GameObject* car = nullptr;
    GameObject* target = nullptr;
    GameObject* marker = nullptr;
    UI::WaypointWidget* widget = nullptr;
};

// Where the icon goes for a goal at each bearing round the car, the camera 6 m behind it: the
// side of the screen, and the bottom edge or over the goal. A point behind the camera projects
// mirrored through the centre; the marker mirrors it back, so behind-left stays on the left.
TEST_F(WaypointWidgetTest, AGoalRoundTheCarIsMarkedOnItsOwnSide) {
    // The halves leave out both the centre and the edges, so a marker that is wrongly clamped or
    // falls back to the middle of the screen does not pass as one.
    enum Side { Centre, LeftHalf, RightHalf, LeftEdge, RightEdge };
    enum Height { OverTheGoal, BottomEdge, SideEdge };
    struct Case {
        const char* what;
        glm::vec3 targetAt;
        Side side;
        Height height;
    };
    // Half the icon's size is the closest its centre may come to an edge: 32 to 1888 across and 32
    // to 1048 up keep the whole icon visible.
    const float w = 32, W = 1920, H = 1080;
    for (const Case& c : {
             // The camera stands at z = -6, so a goal at z = 0 is still 6 m in front of it while
             // one at z = -8 is 2 m behind it. That is what takes the goals beside the car from
             // the side edge down to the bottom edge.
             Case{"ahead", {0, 0, 40}, Centre, OverTheGoal},
             Case{"ahead-left", {-15, 0, 40}, LeftHalf, OverTheGoal},
             Case{"ahead-right", {15, 0, 40}, RightHalf, OverTheGoal},
             Case{"far ahead-left, off the screen", {-100, 0, 20}, LeftEdge, SideEdge},
             Case{"beside on the left", {-30, 0, 0}, LeftEdge, SideEdge},
             Case{"beside on the right", {30, 0, 0}, RightEdge, SideEdge},
             Case{"beside on the left, level with the camera", {-30, 0, -8}, LeftEdge, BottomEdge},
             Case{"beside on the right, level with the camera", {30, 0, -8}, RightEdge, BottomEdge},
             Case{"behind", {0, 0, -40}, Centre, BottomEdge},
             Case{"behind-left", {-10, 0, -40}, LeftHalf, BottomEdge},
             Case{"behind-right", {10, 0, -40}, RightHalf, BottomEdge},
         }) {
        SCOPED_TRACE(c.what);
        target->transform()->SetPosition(c.targetAt);
        widget->SetTarget(target->transform());
        engine.Step();
        glm::vec3 at = IconAt();
        switch (c.side) {
            case Centre:
                EXPECT_NEAR(at.x, W / 2, 1.0f);
                break;
            case LeftHalf:
                EXPECT_GT(at.x, w + 1);
                EXPECT_LT(at.x, W / 2 - 1);
                break;
            case RightHalf:
                EXPECT_GT(at.x, W / 2 + 1);
                EXPECT_LT(at.x, W - w - 1);
                break;
            case LeftEdge:
                // Clamping yields the limit itself, so the edges can be compared exactly, while
                // the centre comes out of a projection and needs a tolerance.
                EXPECT_EQ(at.x, w);
                break;
            case RightEdge:
                EXPECT_EQ(at.x, W - w);
                break;
        }
        glm::vec3 p = camera->WorldToScreenPoint(c.targetAt);
        switch (c.height) {
            case OverTheGoal:
                // Taking half the icon from its centre gives its foot, which may not be lower than
                // the projected goal.
                EXPECT_GE(at.y - w, p.y - 1e-3f) << "the icon stands on the goal, not over it";
                break;
            case BottomEdge:
                EXPECT_EQ(at.y, w);
                break;
            case SideEdge:
                EXPECT_GT(at.y, w);
                EXPECT_LT(at.y, H - w);
                break;
        }
        // The projection carries the depth in z, and this must not get into the icon's place on
        // the screen.
        EXPECT_EQ(at.z, 0.0f);
    }
}

TEST_F(WaypointWidgetTest, TheEdgesAndTheBehindRuleAreThoseOfTheProjection) {
    struct Case {
        const char* what;
        glm::vec3 carAt, targetAt;
        float x, y;  // NaN: the clamped projection, mirrored back in x behind the camera
    };
    // NaN marks a coordinate that is worked out from the projection below. It compares unequal
    // even to itself, so it has to be recognised with std::isnan.
    const float w = 32, W = 1920, H = 1080, clamped = std::nanf("");
    for (const Case& c : {
             Case{"above the top", {0, 0, 0}, {0, 100, 20}, W / 2, H - w},
             Case{"below the bottom", {0, 0, 0}, {0, -100, 20}, W / 2, clamped},
             Case{"behind, away from the car's view", {0, 0, 0}, {5, 0, -20}, clamped, w},
             // The camera has passed the car: behind the camera, but ahead of the car.
             Case{"behind the camera, ahead of the car", {0, 0, -20}, {3, 0, -10}, clamped, clamped},
         }) {
        SCOPED_TRACE(c.what);
        car->transform()->SetPosition(c.carAt);
        target->transform()->SetPosition(c.targetAt);
        widget->SetTarget(target->transform());
        engine.Step();
        glm::vec3 p = camera->WorldToScreenPoint(c.targetAt);
        // A negative z means that the point is behind the camera. A projection at x = 1000 is then
        // expected at 1920 - 1000 = 920.
        float x = p.z < 0 ? W - p.x : p.x;
        EXPECT_NEAR(IconAt().x, std::isnan(c.x) ? std::clamp(x, w, W - w) : c.x, 1e-3f);
        EXPECT_NEAR(IconAt().y, std::isnan(c.y) ? std::clamp(p.y, w, H - w) : c.y, 1e-3f);
    }
}

// A gate like the race's, standing over its point up to 9 m, marked with the icon's foot 10 m up.
TEST_F(WaypointWidgetTest, TheIconAndItsDistanceStandOverTheGateNeverOnIt) {
    GameObject* label = widget->metersLabel->gameObject();
    label->AddComponent<RectTransform>()->SetSize({160, 40});
    widget->heightAbove = 10.0f;
    for (float distance : {15.0f, 40.0f, 120.0f}) {
        SCOPED_TRACE(distance);
        glm::vec3 point{4, 0, distance};
        target->transform()->SetPosition(point);
        widget->SetTarget(target->transform());
        engine.Step();
        float gateTop = camera->WorldToScreenPoint(point + glm::vec3(0, 9, 0)).y;
        // The line is 40 pixels high, so its lower edge is 20 below its centre. From the bottom up
        // the order is gate, line, icon, and the icon's foot rests on the line's upper edge at
        // labelBottom + 40.
        float labelBottom = label->transform()->position().y - 20;
        EXPECT_GE(labelBottom, gateTop);
        EXPECT_NEAR(IconAt().y - 32, labelBottom + 40, 1e-3f) << "the line sits right under the icon";
        EXPECT_NEAR(label->transform()->position().x, IconAt().x, 1e-3f);
    }
}

TEST_F(WaypointWidgetTest, TheDistanceLineStaysWhollyOnTheScreen) {
    GameObject* label = widget->metersLabel->gameObject();
    label->AddComponent<RectTransform>()->SetSize({160, 40});
    const float W = 1920, H = 1080;
    // The line is 160 pixels wide against the icon's 64. Centred under an icon at the left edge, x
    // = 32, it would begin at -48, so it needs limits of its own.
    for (glm::vec3 at : {glm::vec3{-100, 0, 20}, glm::vec3{100, 0, 20}, glm::vec3{0, 0, -40}, glm::vec3{-25, 0, -30},
                         glm::vec3{30, 0, -8}, glm::vec3{0, 100, 20}, glm::vec3{0, 0, 40}}) {
        SCOPED_TRACE(at.x);
        SCOPED_TRACE(at.z);
        target->transform()->SetPosition(at);
        widget->SetTarget(target->transform());
        engine.Step();
        glm::vec3 c = label->transform()->position();
        EXPECT_GE(c.x - 80, 0.0f);
        EXPECT_LE(c.x + 80, W);
        EXPECT_GE(c.y - 20, 0.0f);
        EXPECT_LE(c.y + 20, H);
        // It never lies over the icon.
        glm::vec3 i = IconAt();
        // Two boxes are apart when their centres differ by at least the sum of their half sizes in
        // one direction: 20 + 32 = 52 up or 80 + 32 = 112 across.
        bool apart = std::abs(c.y - i.y) >= 20 + 32 - 1e-3f || std::abs(c.x - i.x) >= 80 + 32 - 1e-3f;
        EXPECT_TRUE(apart);
    }
}

// The race's counters stand in the top band of the screen, and a frozen game shows its panels.
TEST_F(WaypointWidgetTest, AGoalWhoseIconWouldStandOverTheCountersOrAFrozenGameIsNotMarked) {
    // With this margin the icon's upper edge may reach 1080 - 230 = 850. A goal above that is
    // hidden instead of clamped, although the same goal at (0, 100, 20) is held at the top edge
    // when no margin is set.
    widget->topMargin = 230;
    auto shown = [&] {
        return widget->icon->gameObject()->activeInHierarchy() &&
               widget->metersLabel->gameObject()->activeInHierarchy();
    };
    target->transform()->SetPosition({0, 100, 20});  // its icon would stand far above the top edge
    widget->SetTarget(target->transform());
    engine.Step();
    EXPECT_FALSE(shown());
    target->transform()->SetPosition({0, 0, 40});
    // Only the target has moved, with no new SetTarget(), so the widget must go on following its
    // goal while the icon and the line are hidden.
    engine.Step();
    ASSERT_TRUE(shown());
    EXPECT_LE(IconAt().y + 32, 1080 - 230);

    // A goal behind stands on the bottom edge above the driving controls.
    widget->bottomMargin = 300;
    target->transform()->SetPosition({0, 0, -40});
    engine.Step();
    ASSERT_TRUE(shown());
    EXPECT_NEAR(IconAt().y, 300 + 32, 1e-3f);

    // Frames still run at a time scale of 0, and the widget has to notice the freeze in one of
    // them and the release in another.
    Time::SetTimeScale(0);
    engine.Step();
    EXPECT_FALSE(shown());
    Time::SetTimeScale(1);
    engine.Step();
    EXPECT_TRUE(shown());
}

TEST_F(WaypointWidgetTest, TheDistanceIsInWholeMetresTruncated) {
    car->transform()->SetPosition({0, 0, 0});
    // The distance of 12.9 m is cut to 12, not rounded to 13. It is taken from the car: from the
    // camera, 6 m further back and 2 m up, it would be about 19 m.
    target->transform()->SetPosition({0, 0, 12.9f});
    widget->SetTarget(target->transform());
    engine.Step();
    EXPECT_EQ(widget->metersLabel->text(), "12m");
}

TEST_F(WaypointWidgetTest, WithoutThePlayersCarTheIconStaysAndWithoutATargetTheMarkerHides) {
    target->transform()->SetPosition({2, 1, 20});
    widget->SetTarget(target->transform());
    engine.Step();
    glm::vec3 placed = IconAt();
    // Without a car there is nothing to measure from, so the icon keeps its last place even though
    // the target moves far to the left.
    VehicleRegistry::RegisterPlayerVehicle(nullptr);
    target->transform()->SetPosition({-100, 0, 20});
    engine.Step();
    EXPECT_EQ(IconAt(), placed);

    widget->SetTarget(nullptr);
    engine.Step();
    EXPECT_FALSE(marker->activeSelf());
    // Clearing the target switches off the whole marker object, so it cannot come back through its
    // own updates. SetTarget() has to activate it at once, which is why no frame is run before the
    // check.
    widget->SetTarget(target->transform());
    EXPECT_TRUE(marker->activeSelf()) << "a new target brings it back";
}

}  // namespace
}  // namespace cd::test
