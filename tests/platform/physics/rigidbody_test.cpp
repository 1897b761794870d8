/*
 * Runs bodies for a known number of 0.02 s steps and compares where they end with values worked
 * out by hand. The tests cover falling, landing, fast hits, kinematic moves, bodies meeting and
 * turning. Several cases share one test by looping over a table, with a new Engine for each case
 * so that nothing carries over from the one before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "physics_fixture.h"
#include "platform/core/time.h"

namespace cd::test {
namespace {

using RigidbodyTest = PhysicsTest;

// endHeight is the height of the box's centre after the run; each case starts at 5, so 5 means
// that it never fell.
struct FallCase {
    const char* name;
    bool kinematic, gravity;
    float endHeight;
};

TEST_F(RigidbodyTest, GravityPullsOnlyDynamicBodiesDownOntoTheGround) {
    const FallCase cases[] = {
        {"dynamic with gravity", false, true, 0.5f},
        {"dynamic without gravity", false, false, 5.0f},
        {"kinematic with gravity", true, true, 5.0f},
    };
    for (const auto& c : cases) {
        Engine engine(OneStepPerFrame());
        GameObject* box = Place("Box", {0, 5, 0});
        AddBox(box, {1, 1, 1});
        Rigidbody* rb = AddBody(box, c.kinematic, c.gravity);
        // Three seconds, while the 4.5 m fall takes just under one, so the body has long come to
        // rest.
        engine.RunFrames(150);
        EXPECT_NEAR(box->transform()->position().y, c.endHeight, 1e-3f) << c.name;
        EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f) << c.name << ": at rest, nothing left of the fall";
    }
}

TEST_F(RigidbodyTest, BodiesLandOnSolidCollidersAndStayWithoutTheGroundPlane) {
    Engine engine(OneStepPerFrame());
    // Without the plane only the roof can stop a fall, which the stray ball shows by missing it.
    Physics::SetGroundHeight(std::nullopt);
    AddBox(Place("Roof", {0, 2, 0}), {6, 0.5f, 6});  // top at 2.25
    GameObject* box = Place("Box", {0, 6, 0});
    AddBox(box, {1, 1, 1});
    AddBody(box);
    GameObject* ball = Place("Ball", {2, 6, 0});
    AddBall(ball, 0.5f);
    AddBody(ball);
    GameObject* stray = Place("Stray", {10, 6, 0});  // beside the roof, with nothing under it
    AddBall(stray, 0.5f);
    AddBody(stray);
    engine.RunFrames(150);
    // The roof's top at 2.25 plus half the box, or the ball's radius, gives 2.75.
    EXPECT_NEAR(box->transform()->position().y, 2.75f, 1e-3f);
    EXPECT_NEAR(ball->transform()->position().y, 2.75f, 1e-3f);
    // Free fall over 3 s is about 44 m, so from 6 it ends near -38.
    EXPECT_LT(stray->transform()->position().y, -30.0f) << "3 s of free fall";
}

struct WallCase {
    const char* name;
    bool ball;  // a 0.2 m ball (thinner than one step), else a car-sized box
    glm::vec3 velocity;
};

TEST_F(RigidbodyTest, ASolidStopsAFastBodyAndOnlyTheVelocityIntoItGoes) {
    const WallCase cases[] = {
        {"ball head-on at 70 m/s", true, {0, 0, 70}},
        {"car head-on at 70 m/s", false, {0, 0, 70}},
        {"car glancing along the wall", false, {5, 0, 70}},
    };
    for (const auto& c : cases) {
        Engine engine(OneStepPerFrame());
        AddBox(Place("Wall", {0, 1, 10}), {40, 4, 0.2f});  // 0.2 thick, front face at z = 9.9
        // From 0.6 the ball's last step before the wall would land it clear behind it.
        GameObject* car = Place("Car", {0, 0.5f, 0.6f});
        // How far the body reaches ahead of its centre along z, which is where the centre must
        // stop short of the wall's face.
        float halfLength = c.ball ? 0.2f : 1.0f;
        if (c.ball)
            AddBall(car, 0.2f);
        else
            AddBox(car, {1, 1, 2});
        Rigidbody* rb = AddBody(car);
        // At 70 m/s a step covers 1.4 m. After six steps the ball is at z = 9.0, and a seventh
        // would put it at 10.4 with its rear at 10.2, past the wall's back at 10.1. Neither end
        // touches the wall, so the way between them has to be tested.
        rb->SetVelocity(c.velocity);
        engine.RunFrames(50);
        glm::vec3 p = car->transform()->position();
        EXPECT_NEAR(p.z, 9.9f - halfLength, 1e-3f) << c.name << ": stopped at the wall, not through it";
        // Compared exactly: the speed into the wall is taken away whole, not just reduced.
        EXPECT_EQ(rb->velocity().z, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(rb->velocity().x, c.velocity.x) << c.name;
        // Fifty steps are one second, so the glancing car slides 5 m, still well within the wall's
        // 20 m to either side.
        EXPECT_NEAR(p.x, c.velocity.x * 1.0f, 1e-3f) << c.name << ": slides on along the wall";
        // The ball starts at 0.5 and has to drop to its radius, 0.2, while the car starts at its
        // resting height.
        EXPECT_NEAR(p.y, c.ball ? 0.2f : 0.5f, 1e-3f) << c.name << ": still on the ground";
    }
}

TEST_F(RigidbodyTest, MovesApplyAtTheNextStepAndTeleportsAtOnce) {
    Engine engine(OneStepPerFrame());
    GameObject* go = Place("Platform", {0, 1, 0});
    AddBox(go, {2, 0.2f, 2});
    Rigidbody* rb = AddBody(go, true);
    engine.Step();
    rb->MovePosition({3, 1, 0});
    rb->MoveRotation(EulerToQuat({0, 90, 0}));
    EXPECT_EQ(rb->position(), glm::vec3(0, 1, 0)) << "not before the physics step";
    engine.Step();
    EXPECT_EQ(rb->position(), glm::vec3(3, 1, 0));
    EXPECT_NEAR(rb->transform()->eulerAngles().y, 90.0f, 1e-3f);
    engine.Step();
    EXPECT_EQ(rb->position(), glm::vec3(3, 1, 0)) << "a move is made once";
    // Leaves a move waiting, so that the teleport on the next line has something to cancel.
    rb->MovePosition({9, 9, 9});
    rb->SetPosition({-3, 1, 0});
    EXPECT_EQ(rb->position(), glm::vec3(-3, 1, 0));
    engine.Step();
    EXPECT_EQ(rb->position(), glm::vec3(-3, 1, 0)) << "the teleport dropped the pending move";
    // A mass of zero is refused with an exception.
    EXPECT_THROW(rb->SetMass(0), std::invalid_argument);
}

TEST_F(RigidbodyTest, AKinematicPlatformLiftsADynamicBodyStandingOnIt) {
    Engine engine(OneStepPerFrame());
    GameObject* lift = Place("Lift", {0, 1, 0});
    AddBox(lift, {4, 0.2f, 4});  // top at 1.1
    Rigidbody* liftBody = AddBody(lift, true);
    GameObject* crate = Place("Crate", {0, 1.6f, 0});
    AddBox(crate, {1, 1, 1});
    AddBody(crate);
    // Lets the crate settle first, so the later rise comes from the lift alone.
    engine.RunFrames(10);
    EXPECT_NEAR(crate->transform()->position().y, 1.6f, 1e-3f);
    for (int i = 1; i <= 50; ++i) {
        // Each target is counted from the starting height and not from the last position, so
        // rounding doesn't add up. Fifty steps of 0.02 raise the lift by 1 m, and the crate from
        // 1.6 to 2.6.
        liftBody->MovePosition({0, 1 + 0.02f * static_cast<float>(i), 0});
        engine.Step();
    }
    EXPECT_NEAR(crate->transform()->position().y, 2.6f, 1e-2f);
}

TEST_F(RigidbodyTest, TwoDynamicBodiesMeetWithoutPassingThroughEachOther) {
    Engine engine(OneStepPerFrame());
    GameObject* a = Place("A", {-5, 0.5f, 0});
    AddBox(a, {1, 1, 1});
    Rigidbody* ra = AddBody(a);
    ra->SetVelocity({10, 0, 0});
    GameObject* b = Place("B", {5, 0.5f, 0});
    AddBox(b, {1, 1, 1});
    Rigidbody* rb = AddBody(b);
    rb->SetVelocity({-10, 0, 0});
    // The facing sides start 9 m apart and close at 20 m/s, so they meet after 0.45 s of the 2 s
    // run.
    engine.RunFrames(100);
    float ax = a->transform()->position().x, bx = b->transform()->position().x;
    EXPECT_LT(ax, bx);
    // Two half-widths of 0.5 make 1 the smallest distance between centres without overlap.
    EXPECT_GE(bx - ax, 1.0f - 1e-3f);
    EXPECT_NEAR(ra->velocity().x, 0.0f, 1e-3f) << "equal masses meeting head-on stop";
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, AngularVelocityTurnsADynamicBodyAndTheTimeScaleStopsEverything) {
    Engine engine(OneStepPerFrame());
    GameObject* top = Place("Top", {0, 3, 0});
    AddBall(top, 0.5f);
    // Without gravity the ball never reaches the ground, so no contact disturbs the turn.
    Rigidbody* rb = AddBody(top, false, false);
    // Given in radians a second: pi for half a second is the 90 degrees read back below.
    rb->SetAngularVelocity({0, glm::pi<float>(), 0});
    rb->SetVelocity({1, 0, 0});
    engine.RunFrames(25);  // half a second
    EXPECT_NEAR(top->transform()->eulerAngles().y, 90.0f, 1e-2f);
    // Frames go on running, but the 100 that follow must add neither turn nor distance to the half
    // second already made.
    Time::SetTimeScale(0);
    engine.RunFrames(100);
    EXPECT_NEAR(top->transform()->eulerAngles().y, 90.0f, 1e-2f);
    EXPECT_NEAR(top->transform()->position().x, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace cd::test
