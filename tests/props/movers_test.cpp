/*
 * Runs the moving and turning props frame by frame and compares their places with values worked
 * out from leg length, duration and frame time. Most tests of sliding props use the default 60
 * frames a second, while those of physics-driven props set a frame of 0.02 s, so that one frame is
 * one physics step. Where a prop must land on an end point, the comparison is exact, because the
 * last step has to set the end itself and not a rounded sum of steps. The later tests cover time
 * scale zero, kinematic bodies and props that lack their body.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "props/move_position.h"
#include "props/move_rigidbody.h"
#include "props/rotate_game_obj.h"
#include "props/rotate_rigidbody.h"
#include "props/tween_position.h"
#include "props/tween_rotation.h"

namespace cd::test {
namespace {

class MoversTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

float Y(GameObject* go) { return go->transform()->position().y; }

// The ends lie PosDelta either side of the starting place: from y = 5 with a delta of 2 they are 7
// and 3. The leg of 4 units takes one second, so a frame covers 4/60.
TEST_F(MoversTest, MovePositionJumpsToItsFirstStepAndSlidesBetweenTheEndsWithAPause) {
    Engine engine;  // 60 frames a second
    GameObject* go = GameObject::Create("Lift");
    go->transform()->SetPosition({0, 5, 0});
    go->AddComponent<MovePosition>()->PosDelta = {0, 2, 0};
    engine.Step();
    EXPECT_NEAR(Y(go), 7.0f - 4.0f / 60.0f, 1e-4f) << "one step of travel down from 7";
    engine.RunFrames(58);
    EXPECT_NEAR(Y(go), 7.0f - 4.0f * 59.0f / 60.0f, 1e-3f);
    // After 59 steps the lift is at about 3.067. The 60th should arrive, and the limit of 3 frames
    // leaves room for rounding in the summed frame times.
    ASSERT_TRUE(engine.RunUntil([&] { return Y(go) == 3.0f; }, 3)) << "the last step lands on the end exactly";
    // The pause: a second of game time at the bottom.
    engine.RunFrames(58);
    EXPECT_EQ(Y(go), 3.0f);
    // 58 frames of pause have passed, and the lift must leave within 4 more, which brackets the
    // pause at about 60 frames.
    ASSERT_TRUE(engine.RunUntil([&] { return Y(go) > 3.0f; }, 4));
    EXPECT_NEAR(Y(go), 3.0f + 4.0f / 60.0f, 1e-3f) << "back up from 3, one step at a time";
    ASSERT_TRUE(engine.RunUntil([&] { return Y(go) == 7.0f; }, 62));
}

TEST_F(MoversTest, AOneShotLegEndsExactlyAtItsFinishAndStaysThere) {
    Engine engine;
    GameObject* go = GameObject::Create("Barrier");
    auto* tween = go->AddComponent<TweenPosition>();
    tween->Loop = false;
    tween->Duration = 0.5f;
    tween->StartPosition = {0, 0, 0};
    tween->FinishPosition = {10, 0, 0};
    engine.Step();
    EXPECT_TRUE(tween->isMoving);
    // Half a second is 30 frames, so the first step covers 10/30 of the way.
    EXPECT_NEAR(go->transform()->position().x, 10.0f / 30.0f, 1e-4f);
    engine.RunFrames(40);
    EXPECT_FALSE(tween->isMoving);
    EXPECT_EQ(go->transform()->position(), glm::vec3(10, 0, 0));
    // 200 frames are more than three seconds, long enough for a looping tween to have paused and
    // started back.
    engine.RunFrames(200);
    EXPECT_EQ(go->transform()->position(), glm::vec3(10, 0, 0)) << "no way back, no pause";
}

TEST_F(MoversTest, ALegShorterThanAFrameIsASingleStepToItsEnd) {
    Engine engine;
    GameObject* go = GameObject::Create("Flap");
    auto* tween = go->AddComponent<TweenPosition>();
    // Far below a frame of 1/60 s, so the first step already overshoots the whole leg and has to
    // be cut off at the finish.
    tween->Duration = 0.001f;
    tween->DelayAtFinishPosition = 0.1f;
    tween->StartPosition = {0, 0, 0};
    tween->FinishPosition = {0, 0, 4};
    std::vector<float> seen;
    // The frame limit ends the loop even if the mover gets stuck; the list comparison then fails
    // instead of the test hanging.
    for (int i = 0; i < 60 && seen.size() < 6; ++i) {
        engine.Step();
        float z = go->transform()->position().z;
        // Only changes are recorded, so the frames of a pause collapse into one entry and a place
        // between the ends would show up as an extra one.
        if (seen.empty() || seen.back() != z) seen.push_back(z);
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(4, 0, 4, 0, 4, 0)) << "only the end points, a pause apart";
}

// Every prop on one object kind, and how to read "where it is".
struct PropCase {
    // Serves as the object's name and labels the failure messages.
    const char* name;
    // Adds the prop together with the body it needs, if any. The body goes on first, so that it is
    // there when the prop is added.
    std::function<void(GameObject*)> add;
    // Reads the quantity the prop changes: position for movers, Euler angles for turners.
    std::function<glm::vec3(GameObject*)> read;
};

glm::vec3 Position(GameObject* go) { return go->transform()->position(); }
glm::vec3 Euler(GameObject* go) { return go->transform()->eulerAngles(); }

TEST_F(MoversTest, NothingMovesTurnsOrWaitsWhileTheTimeScaleIsZero) {
    const PropCase cases[] = {
        {"MovePosition",
         [](GameObject* g) {
             g->AddComponent<MovePosition>()->PosDelta = {0, 2, 0};
         },
         Position},
        {"TweenPosition",
         [](GameObject* g) {
             auto* t = g->AddComponent<TweenPosition>();
             t->StartPosition = {0, 5, 0};
             t->FinishPosition = {9, 5, 0};
         },
         Position},
        {"MoveRigidbody",
         [](GameObject* g) {
             g->AddComponent<Rigidbody>();
             auto* m = g->AddComponent<MoveRigidbody>();
             m->StartPosition = {0, 5, 0};
             m->FinishPosition = {9, 5, 0};
         },
         Position},
        {"TweenRotation",
         [](GameObject* g) {
             g->AddComponent<Rigidbody>();
             g->AddComponent<TweenRotation>()->FinishRotation = {0, 90, 0};
         },
         Euler},
        {"RotateGameObj",
         [](GameObject* g) {
             g->AddComponent<RotateGameObj>()->m_EulerAngleVelocity = {0, 45, 0};
         },
         Euler},
        {"RotateRigidbody",
         [](GameObject* g) {
             g->AddComponent<Rigidbody>();
             g->AddComponent<RotateRigidbody>()->m_EulerAngleVelocity = {0, 45, 0};
         },
         Euler},
    };
    for (const auto& c : cases) {
        Engine engine;
        GameObject* go = GameObject::Create(c.name);
        go->transform()->SetPosition({0, 5, 0});
        // Time stops before the prop is added, so even its first step passes no game time. The
        // Engine is new for each case, which keeps one prop's state from the next.
        Time::SetTimeScale(0);
        c.add(go);
        engine.Step();  // the first step puts a mover at the start of its leg
        glm::vec3 before = c.read(go);
        engine.RunFrames(120);
        EXPECT_EQ(c.read(go), before) << c.name;
        Time::SetTimeScale(1);
        // 20 frames are a third of a second: a spinner at 45 degrees a second has turned 15
        // degrees by then, clearly different from `before`.
        engine.RunFrames(20);
        EXPECT_NE(c.read(go), before) << c.name << " moves once time runs";
    }

    // A pause at the end of a leg stands still too.
    Engine engine;
    GameObject* go = GameObject::Create("Shuttle");
    auto* t = go->AddComponent<TweenPosition>();
    t->Duration = 0.1f;
    t->FinishPosition = {1, 0, 0};
    // A leg of 0.1 s takes 6 frames, so the shuttle is caught on arrival, just as its pause
    // begins.
    ASSERT_TRUE(engine.RunUntil([&] { return go->transform()->position().x == 1.0f; }, 10));
    Time::SetTimeScale(0);
    engine.RunFrames(300);
    Time::SetTimeScale(1);
    // If the 300 frozen frames counted, the pause would be long over. Only running time does: 55
    // frames fall short of the 60 in a second, and 10 more go past it.
    engine.RunFrames(55);
    EXPECT_EQ(go->transform()->position().x, 1.0f) << "the second of pause has not run out yet";
    engine.RunFrames(10);
    EXPECT_LT(go->transform()->position().x, 1.0f);
}

TEST_F(MoversTest, MoveRigidbodyDrivesItsBodyEveryPhysicsStepAndMakesItKinematic) {
    EngineOptions o;
    o.frameStep = 0.02;  // one physics step per frame
    Engine engine(o);
    GameObject* go = GameObject::Create("Ferry");
    go->transform()->SetPosition({0, 1, 0});
    go->AddComponent<BoxCollider>();
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    auto* m = go->AddComponent<MoveRigidbody>();
    m->StartPosition = {0, 1, 0};
    m->FinishPosition = {0, 1, 10};
    EXPECT_FALSE(rb->isKinematic()) << "not before the move begins";
    engine.Step();
    EXPECT_TRUE(rb->isKinematic());
    float z1 = go->transform()->position().z;
    engine.Step();
    // The leg is 10 m in one second, or 0.2 m per step of 0.02 s. Measuring from the first step's
    // result to the second's keeps the initial placing out of the figure.
    EXPECT_NEAR(go->transform()->position().z - z1, 10.0f * 0.02f, 1e-4f) << "a fiftieth of the leg per step";
    EXPECT_EQ(go->transform()->position().y, 1.0f) << "kinematic: no fall";
    ASSERT_TRUE(engine.RunUntil([&] { return go->transform()->position().z == 10.0f; }, 60));
}

TEST_F(MoversTest, TweenRotationTurnsEachEulerAngleOnItsOwn) {
    EngineOptions o;
    o.frameStep = 0.02;
    Engine engine(o);
    GameObject* go = GameObject::Create("Gate");
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    auto* t = go->AddComponent<TweenRotation>();
    t->Loop = false;
    // 350 to 10 by the angles is the long way round, through 180, not the short way through 0.
    t->StartRotation = {0, 350, 0};
    t->FinishRotation = {0, 10, 0};
    // Unlike MoveRigidbody, which waits for its first step, TweenRotation takes over the body as
    // soon as it is added.
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    engine.RunFrames(25);
    // The 340 degrees from 350 down to 10 take 50 steps of 6.8 degrees, so 25 steps lead to 180.
    // The tolerance of 8 allows for one step more or less.
    EXPECT_NEAR(go->transform()->eulerAngles().y, 180.0f, 8.0f);
    // 55 steps in all are past the end of the leg, and with Loop off the gate has to stay at 10.
    engine.RunFrames(30);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(MoversTest, SpinnersTurnAboutTheirOwnAxes) {
    EngineOptions o;
    o.frameStep = 0.02;
    Engine engine(o);
    GameObject* wheel = GameObject::Create("Wheel");
    // Rolled by 90 degrees about z, so its own y axis no longer matches the world's. Without this
    // a turn about either axis would look the same.
    wheel->transform()->SetEulerAngles({0, 0, 90});  // on its side
    wheel->AddComponent<RotateGameObj>()->m_EulerAngleVelocity = {0, 90, 0};
    GameObject* fan = GameObject::Create("Fan");
    fan->transform()->SetPosition({0, 3, 0});
    Rigidbody* rb = fan->AddComponent<Rigidbody>();
    fan->AddComponent<RotateRigidbody>()->m_EulerAngleVelocity = {0, 90, 0};
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    engine.RunFrames(50);  // one second
    glm::vec3 wheelForward = wheel->transform()->forward();
    // A quarter turn about its own axis (the world's -x) tips its nose up; about the world's y it
    // would have swung sideways.
    EXPECT_NEAR(wheelForward.y, 1.0f, 1e-3f);
    EXPECT_NEAR(fan->transform()->eulerAngles().y, 90.0f, 0.2f);
    // The fan hangs at y = 3 with nothing below it, so any fall would change this exact
    // comparison.
    EXPECT_EQ(fan->transform()->position(), glm::vec3(0, 3, 0));
}

TEST_F(MoversTest, APropWithoutItsRigidBodyReportsItOnce) {
    Engine engine;
    LogCapture log;
    GameObject::Create("Ferry")->AddComponent<MoveRigidbody>();
    GameObject::Create("Fan")->AddComponent<RotateRigidbody>();
    // 30 frames give the props many chances to report; the counts of 1 show that the message isn't
    // repeated each frame.
    engine.RunFrames(30);
    EXPECT_EQ(log.Count("MoveRigidbody on 'Ferry' has no rigid body to move"), 1);
    EXPECT_EQ(log.Count("RotateRigidbody on 'Fan' has no rigid body to turn"), 1);
}

}  // namespace
}  // namespace cd::test
