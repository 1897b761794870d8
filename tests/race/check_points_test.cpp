#include <gmock/gmock.h>

#include "platform/vehicle/vehicle_ai_driver.h"
#include "race/check_point_trigger.h"
#include "race/waypoint_widget.h"
#include "race_fixture.h"

namespace cd::test {
namespace {

using CheckPointsTest = RaceTest;

// The gates of the route that exist now, by the index of their point.
std::vector<int> Gates(Game::CheckPointsMode* route) {
    // Indices come out in ascending order, and an empty list means that no gate is up, as after
    // the finish of a track.
    std::vector<int> out;
    auto* container = route->GetComponent<Game::CheckPointsContainer>();
    for (int i = 0; i < container->Count(); ++i)
        if (container->Point(i)->gameObject()->GetComponentInChildren<Game::CheckPointTrigger>()) out.push_back(i);
    return out;
}

// Point `i` must have its gate at the time of the call, because the result of the search is used
// without a null check.
glm::vec3 GatePosition(Game::CheckPointsMode* route, int i) {
    auto* point = route->GetComponent<Game::CheckPointsContainer>()->Point(i);
    return point->gameObject()->GetComponentInChildren<Game::CheckPointTrigger>()->transform()->position();
}

TEST_F(CheckPointsTest, ATrackRouteShowsOneGateAtATimeAndCountsToItsFinish) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    Game::CheckPointsMode* route = Route();
    EXPECT_EQ(route->totalCheckpoints, 4);
    EXPECT_EQ(route->FirstCheckPointTransform()->position(), glm::vec3(0, 0, 0));
    // The counter and the gates are noted once before the first pass and again after each, so
    // three passes give four entries.
    std::vector<std::string> counter{TextOf(Ui()->checkpoints)};
    std::vector<std::vector<int>> gates{Gates(route)};
    for (int i = 1; i <= 3; ++i) {
        Pass(i);
        counter.push_back(TextOf(Ui()->checkpoints));
        gates.push_back(Gates(route));
    }
    EXPECT_EQ(counter, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
    // Point 0 is the start and gets no gate: the first gate is at 1 although the counter already
    // reads "1/4".
    EXPECT_EQ(gates, (std::vector<std::vector<int>>{{1}, {2}, {3}, {}})) << "no gate after the last";
    EXPECT_TRUE(Shown(Ui()->FinishTrackPopup));
}

TEST_F(CheckPointsTest, AFreeRideRouteLoopsForEverAndBothFreeRideRoutesRun) {
    routes = {{{{0, 0, 0}, {0, 0, 20}}, true, 2},
              {{{50, 0, 0}, {50, 0, 20}}, false, 0},
              {{{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, false, 0}};
    Enter(-1);
    // The argument brings in inactive objects too; without them the switched-off track route would
    // be missing and the indices below would shift.
    auto all = SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[0]->gameObject()->activeSelf()) << "track routes are off in free ride";
    EXPECT_TRUE(all[1]->gameObject()->activeSelf());
    EXPECT_TRUE(all[2]->gameObject()->activeSelf());
    EXPECT_EQ(Route(), all[2]) << "the last free-ride route is the one in use";

    std::vector<int> shown{Route()->currCheckpoint};
    // With three points the current index goes 1, 2, 0, 1, 2: after the last point it wraps to 0,
    // which on this kind of route is a gate like the others.
    for (int i : {1, 2, 0, 1}) {
        Pass(i, 2);
        shown.push_back(Route()->currCheckpoint);
        EXPECT_EQ(Gates(Route()), std::vector<int>{shown.back()});
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST_F(CheckPointsTest, AnAiCarThroughAGateLeavesTheRouteWhereItWas) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    GameObject* traffic = GameObject::Create("Traffic");
    traffic->transform()->SetPosition({0, 0, 10});
    auto* body = traffic->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    traffic->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
    traffic->AddComponent<VehicleCar>();
    // The driver is disabled so that it doesn't steer; the car moves only by the MovePosition
    // below.
    traffic->AddComponent<VehicleAiDriver>()->SetEnabled(false);
    // Lets the body take its place at z = 10 before it jumps to z = 30, so the move passes through
    // the space between.
    engine.Step();
    body->MovePosition({0, 0, 30});
    engine.Step();
    EXPECT_EQ(Route()->currCheckpoint, 1);
    EXPECT_EQ(Gates(Route()), std::vector<int>{1});
}

TEST_F(CheckPointsTest, TheGateStandsAboveItsPointFacingTheNextPointLevel) {
    routes = {{{{0, 0, 0}, {10, 0, 10}, {30, 12, 10}, {30, 0, 40}}, true, 2}};
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    engine.Step();
    glm::vec3 gate = GatePosition(Route(), 1);
    // The point itself is at y = 0, so the gate stands 7 above it.
    EXPECT_NEAR(gate.y, 7.0f, 1e-4f);
    EXPECT_NEAR(gate.x, 10.0f, 1e-4f);
    // The next point lies 20 m along +x (and 12 m up): the gate looks along +x, level.
    auto* trigger = Route()->CurrCheckPointTransform()->gameObject()->GetComponentInChildren<Game::CheckPointTrigger>();
    glm::vec3 forward = trigger->transform()->forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    EXPECT_EQ(UI::WaypointWidget::Instance->Target.get(), Route()->CurrCheckPointTransform()->gameObject());

    // Two passes bring the route to point 3, the last of a track, which has no next point to turn
    // towards.
    Pass(1);
    Pass(2);
    engine.Step();
    glm::quat last = Route()->CurrCheckPointTransform()->rotation();
    EXPECT_EQ(Route()->currCheckpoint, 3);
    engine.RunFrames(3);
    EXPECT_EQ(Route()->CurrCheckPointTransform()->rotation(), last) << "the last point keeps its rotation";
}

TEST_F(CheckPointsTest, GatesAndInactiveObjectsAreNotPoints) {
    GameObject* route = GameObject::Create("Route");
    // The route stays inactive while its children are built, and the points are collected only
    // once the tree is complete.
    route->SetActive(false);
    auto* container = route->AddComponent<Game::CheckPointsContainer>();
    GameObject* a = GameObject::Create("A", route);
    GameObject::Create("A1", a);
    GameObject::Create("Gate", a)->AddComponent<Game::CheckPointTrigger>();
    GameObject* off = GameObject::Create("Off", route);
    off->SetActive(false);
    // Active itself, but below an inactive parent, and left out for that reason.
    GameObject::Create("UnderOff", off);
    GameObject::Create("B", route);
    route->SetActive(true);
    container->GetCheckPoints();
    std::vector<std::string> names;
    for (auto& p : container->checkpoints) names.push_back(p->name());
    // Points may be nested: A1 counts although it is a child of A, and it comes right after its
    // parent, before B.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "B"}));
}

// Before the start the gates do not count. A car that waits inside the first gate counts it as
// the clock starts, with no need to back out and drive in again; one that drove through and out
// before the start has to come back to it.
TEST_F(CheckPointsTest, ACarInsideAGateWhenTheClockStartsCountsIt) {
    struct Case {
        float beyond;  // how far past gate 1 the car stands at the start, along the route
        const char* counter;
    };
    for (const Case& c : {Case{0.0f, "2/4"}, Case{30.0f, "1/4"}}) {
        SCOPED_TRACE(c.beyond);
        Enter();  // afresh each time
        glm::vec3 gate = routes[0].points[1];
        glm::vec3 along = glm::normalize(routes[0].points[2] - gate);
        DriveTo(gate);
        DriveTo(gate + along * c.beyond);
        engine.Step();
        EXPECT_EQ(TextOf(Ui()->checkpoints), "1/4") << "nothing counts before the start";
        ASSERT_TRUE(Tap("StartTrackPanel/Run"));
        engine.RunFrames(2);
        EXPECT_EQ(TextOf(Ui()->checkpoints), c.counter);
    }
}

TEST_F(CheckPointsTest, ACarAt250KmhIsCountedAtEveryGate) {
    // Gates 8 m apart, passed by a car that covers 4.3 m in each step of 1/16 s: the thin gates
    // fall between the car's places, and only the sweep from one to the next sees them.
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 30; ++i) points.push_back({0, 0, 8.0f * static_cast<float>(i)});
    routes = {{points, true, 2}};
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    std::vector<int> passed;
    Game::MissionController::OnCheckPointPassed.SubscribeUnowned([&](int i) { passed.push_back(i); });
    // 250 km/h is 69.4 m/s, times 1/16 s gives about 4.34 m per step.
    const float step = 250.0f / 3.6f * static_cast<float>(kFrame);
    // The last gate is at z = 240. The loop runs on to just short of 245, more than one step
    // further, so the car surely gets past it.
    for (float z = step; z < 8.0f * 30 + 5; z += step) DriveTo({0, 0, z});
    std::vector<int> all;
    for (int i = 1; i <= 30; ++i) all.push_back(i);
    // Comparing whole lists catches a gate that is missed, counted twice or passed out of order.
    // Point 0 is absent because it is the start.
    EXPECT_EQ(passed, all);
    EXPECT_TRUE(Shown(Ui()->FinishTrackPopup));
}

}  // namespace
}  // namespace cd::test
