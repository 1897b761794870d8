/*
 * Moves bodies into and out of trigger zones and checks what TriggerParent attaches to the zone's
 * object and when it lets go. Parenting shows in two ways: in parent() itself and in the sideways
 * travel a carried car picks up from its platform. The engine runs one physics step of 0.02 s per
 * frame, so 50 frames are one second.
 */
#include "props/trigger_parent.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "props/move_rigidbody.h"

namespace cd::test {
namespace {

class TriggerParentTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

EngineOptions OneStepPerFrame() {
    EngineOptions o;
    o.frameStep = 0.02;
    return o;
}

// Makes a box without a body. Whether one is added afterwards matters to these tests, so that is
// left to the caller.
GameObject* Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return go;
}

TEST_F(TriggerParentTest, AMovingPlatformCarriesACarAndReleasesItWhenItLeaves) {
    Engine engine(OneStepPerFrame());
    // A ferry zone sliding along x at 2 m/s, with a kinematic body.
    GameObject* ferry = Box("Ferry", {0, 1, 0}, {6, 2, 6}, true);
    ferry->AddComponent<Rigidbody>();
    auto* mover = ferry->AddComponent<MoveRigidbody>();
    mover->StartPosition = {0, 1, 0};
    mover->FinishPosition = {20, 1, 0};
    mover->Duration = 10;
    ferry->AddComponent<TriggerParent>();
    // A car driving across it at 5 m/s, on the ground.
    GameObject* car = Box("Car", {0, 0.5f, -10}, {1, 1, 2}, false);
    car->AddComponent<Rigidbody>()->SetVelocity({0, 0, 5});

    // The car's front starts at z = -9 and the zone's edge is at z = -3: 6 m at 5 m/s take about
    // 60 frames, well within the limit of 200.
    ASSERT_TRUE(engine.RunUntil([&] { return car->parent() == ferry; }, 200)) << "driven on board";
    float boardedAt = car->transform()->position().x;
    engine.RunFrames(50);
    ASSERT_EQ(car->parent(), ferry);
    EXPECT_NEAR(car->transform()->position().x - boardedAt, 2.0f, 0.05f) << "a second aboard: 2 m sideways";
    EXPECT_NEAR(car->transform()->position().y, 0.5f, 1e-3f);

    ASSERT_TRUE(engine.RunUntil([&] { return car->parent() == nullptr; }, 200)) << "driven off";
    EXPECT_EQ(car->scene()->Find("Car"), car) << "back at the top level of its scene";
    float leftAt = car->transform()->position().x;
    // From first touch to last, the car's centre goes from z = -4 to z = 4. That takes 1.6 s at 5
    // m/s, in which the ferry slides about 3.2 m, so 2.5 is a cautious lower bound.
    EXPECT_GT(leftAt, boardedAt + 2.5f);
    float z = car->transform()->position().z;
    engine.RunFrames(50);
    EXPECT_FLOAT_EQ(car->transform()->position().x, leftAt) << "no longer carried";
    EXPECT_NEAR(car->transform()->position().z - z, 5.0f, 0.01f);
}

TEST_F(TriggerParentTest, WhatIsCarriedDependsOnWhetherTheTriggerHasABody) {
    Engine engine(OneStepPerFrame());
    // A platform with a body meets a crate without one: nothing is re-parented.
    GameObject* platform = Box("Platform", {10, 1, 0}, {4, 2, 4}, true);
    Rigidbody* rb = platform->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    platform->AddComponent<TriggerParent>();
    GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, false);
    // A step with the two still apart comes first, so that the overlap after the move is an entry.
    engine.Step();
    // The platform is 4 m wide, so at x = 0 it covers the crate completely. The missing parent is
    // therefore due to the crate having no body, not to a miss.
    rb->MovePosition({0, 1, 0});
    engine.Step();
    EXPECT_EQ(crate->parent(), nullptr);

    // A zone without a body carries the entering collider's own object, body or not.
    GameObject* zone = Box("Zone", {0, 1, 20}, {4, 2, 4}, true);
    zone->AddComponent<TriggerParent>();
    GameObject* cart = Box("Cart", {0, 1, 14}, {1, 1, 1}, false);
    Rigidbody* cartBody = cart->AddComponent<Rigidbody>();
    cartBody->SetIsKinematic(true);
    engine.Step();
    // From z = 14, outside the zone's range of 18 to 22, straight to its middle. The later move to
    // 30 clears it again in one step.
    cartBody->MovePosition({0, 1, 20});
    engine.Step();
    EXPECT_EQ(cart->parent(), zone);
    EXPECT_EQ(cart->transform()->position(), glm::vec3(0, 1, 20)) << "re-parenting keeps the world position";
    cartBody->MovePosition({0, 1, 30});
    engine.Step();
    EXPECT_EQ(cart->parent(), nullptr);
}

}  // namespace
}  // namespace cd::test
