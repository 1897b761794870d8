#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TriggerTest = PhysicsTest;

TEST_F(TriggerTest, EnterAndLeaveReachEveryComponentOfBothObjectsAndOfTheBodysObject) {
    Engine engine(OneStepPerFrame());
    GameObject* pickup = Place("Pickup", {0, 1, 0});
    AddBall(pickup, 1.0f, true);
    AddProbe(pickup, "pickup");
    AddProbe(pickup, "pickup2");
    // The car's body sits on its root, its collider on a child.
    GameObject* car = Place("Car", {-5, 1, 0});
    Rigidbody* rb = AddBody(car, true);
    AddProbe(car, "car");
    GameObject* hull = Place("Hull", {-5, 1, 0}, car);
    AddBox(hull, {1, 1, 1});
    AddProbe(hull, "hull");
    engine.Step();
    EXPECT_THAT(TriggerLog(), IsEmpty());

    rb->MovePosition({0, 1, 0});
    engine.Step();
    EXPECT_THAT(TriggerLog(),
                ElementsAre("pickup:enter:Hull", "pickup2:enter:Hull", "hull:enter:Pickup", "car:enter:Pickup"));
    TriggerLog().clear();
    rb->MovePosition({0.5f, 1, 0});
    engine.Step();
    EXPECT_THAT(TriggerLog(), IsEmpty()) << "staying inside says nothing";
    rb->MovePosition({5, 1, 0});
    engine.Step();
    EXPECT_THAT(TriggerLog(),
                ElementsAre("pickup:exit:Hull", "pickup2:exit:Hull", "hull:exit:Pickup", "car:exit:Pickup"));
}

struct SweepCase {
    const char* name;
    bool ballBody;  // the moving body: a 0.2 m ball, else a 0.4 m cube
    bool ballGate;  // the trigger: a 0.3 m pick-up ball, else a 0.1 m thick gate
    float offsetX;  // sideways offset of the path
    bool seen;
};

TEST_F(TriggerTest, AFastBodyIsSweptThroughThinTriggersBetweenTwoSteps) {
    const SweepCase cases[] = {
        {"ball through a gate", true, false, 0, true},      {"cube through a gate", false, false, 0, true},
        {"ball through a pick-up", true, true, 0, true},    {"cube through a pick-up", false, true, 0, true},
        {"ball beside a pick-up", true, true, 0.6f, false}, {"cube beside a gate", false, false, 5.3f, false},
    };
    for (const auto& c : cases) {
        Engine engine(OneStepPerFrame());
        TriggerLog().clear();
        GameObject* gate = Place("Gate", {0, 1, 0});
        if (c.ballGate)
            AddBall(gate, 0.3f, true);
        else
            AddBox(gate, {10, 10, 0.1f}, true);
        AddProbe(gate, "gate");
        // 70 m/s: 1.4 m per step, from 0.7 m before the trigger to 0.7 m past it.
        GameObject* car = Place("Car", {c.offsetX, 1, -0.7f - 1.4f});
        if (c.ballBody)
            AddBall(car, 0.2f);
        else
            AddBox(car, {0.4f, 0.4f, 0.4f});
        AddBody(car, false, false)->SetVelocity({0, 0, 70});
        engine.Step();
        EXPECT_NEAR(car->transform()->position().z, -0.7f, 1e-5f) << c.name;
        EXPECT_THAT(TriggerLog(), IsEmpty()) << c.name;
        engine.Step();
        EXPECT_NEAR(car->transform()->position().z, 0.7f, 1e-5f) << c.name;
        if (c.seen)
            EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car", "gate:exit:Car")) << c.name;
        else
            EXPECT_THAT(TriggerLog(), IsEmpty()) << c.name;
    }
}

TEST_F(TriggerTest, ATeleportIsNotASweepButAMoveIs) {
    // Moving the object a body is on, or giving it a new parent, writes the transform too.
    enum class How { SetPosition, WriteTransform, MoveHolder, NewParent, MovePosition };
    for (How how : {How::SetPosition, How::WriteTransform, How::MoveHolder, How::NewParent, How::MovePosition}) {
        Engine engine(OneStepPerFrame());
        TriggerLog().clear();
        GameObject* gate = Place("Gate", {0, 1, 0});
        AddBox(gate, {10, 10, 0.1f}, true);
        AddProbe(gate, "gate");
        GameObject* holder = Place("Holder", {0, 0, 0});
        GameObject* car = Place("Car", {0, 1, -3}, how == How::MoveHolder ? holder : nullptr);
        AddBall(car, 0.2f);
        Rigidbody* rb = AddBody(car, true);
        engine.Step();
        glm::vec3 past(0, 1, 3);
        if (how == How::SetPosition) rb->SetPosition(past);
        if (how == How::WriteTransform) car->transform()->SetPosition(past);
        if (how == How::MoveHolder) holder->transform()->SetPosition({0, 0, 6});
        if (how == How::NewParent) car->SetParent(Place("Other", {0, 0, 6}), false);
        if (how == How::MovePosition) rb->MovePosition(past);
        engine.Step();
        EXPECT_EQ(car->transform()->position(), past);
        if (how == How::MovePosition)
            EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car", "gate:exit:Car"));
        else
            EXPECT_THAT(TriggerLog(), IsEmpty()) << static_cast<int>(how);
        // A teleport into the trigger is an enter all the same.
        TriggerLog().clear();
        rb->SetPosition({0, 1, 0});
        engine.Step();
        EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car"));
    }
}

// A body that goes away inside a trigger ends the pair with a leave to the trigger's side only;
// it comes back in with a new enter.
TEST_F(TriggerTest, ABodyDeactivatedOrDestroyedInsideATriggerLeavesIt) {
    Engine engine(OneStepPerFrame());
    GameObject* zone = Place("Zone", {0, 1, 0});
    AddBox(zone, {4, 4, 4}, true);
    AddProbe(zone, "zone");
    GameObject* car = Place("Car", {0, 1, 0});
    AddBox(car, {1, 1, 1});
    AddBody(car, true);
    AddProbe(car, "car");
    engine.Step();
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car", "car:enter:Zone"));

    TriggerLog().clear();
    car->SetActive(false);
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:exit:Car")) << "at once, and not to the inactive car";
    engine.Step();
    car->SetActive(true);
    engine.Step();
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:exit:Car", "zone:enter:Car", "car:enter:Zone"));

    // Only the collider switched off: the car itself is still there to hear it.
    TriggerLog().clear();
    car->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:exit:Car", "car:exit:Zone"));
    car->GetComponent<BoxCollider>()->SetEnabled(true);
    engine.Step();

    TriggerLog().clear();
    Destroy(car);
    engine.Step();  // the destroy lands at the end of this frame
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:exit:Car"));
    engine.RunFrames(3);
    EXPECT_EQ(TriggerLog().size(), 1u) << "one leave, not one more per step";
    EXPECT_EQ(Physics::stats().contacts, 0u);
}

// The pick-up pattern: the trigger switches its own object off in its enter callback.
class SelfHiding : public Component {
public:
    void OnTriggerEnter(Collider&) override { gameObject()->SetActive(false); }
};

// The checkpoint pattern: the gate destroys itself in its enter callback.
class SelfDestroying : public Component {
public:
    void OnTriggerEnter(Collider&) override { Destroy(gameObject()); }
};

TEST_F(TriggerTest, ATriggerThatRemovesItselfInItsCallbackLeavesTheBodyOnce) {
    Engine engine(OneStepPerFrame());
    GameObject* coin = Place("Coin", {0, 1, 0});
    AddBall(coin, 0.5f, true);
    AddProbe(coin, "coin");
    coin->AddComponent<SelfHiding>();
    GameObject* gate = Place("Gate", {0, 1, 0});
    AddBox(gate, {3, 3, 0.1f}, true);
    gate->AddComponent<SelfDestroying>();
    // The car has two colliders, so each trigger meets it twice in the same step.
    GameObject* car = Place("Car", {0, 1, -3});
    AddBox(car, {1, 1, 1});
    AddBall(car, 0.6f);
    Rigidbody* rb = AddBody(car, true);
    AddProbe(car, "car");
    engine.Step();
    rb->MovePosition({0, 1, 0});
    engine.Step();
    // The coin hides at its first enter: the car's second collider never meets it, and the car
    // hears one leave. The gate, destroyed at its first enter, takes no second visitor either.
    EXPECT_THAT(TriggerLog(),
                ElementsAre("coin:enter:Car", "car:enter:Coin", "car:enter:Gate", "car:exit:Coin", "car:exit:Gate"));
    EXPECT_FALSE(coin->activeSelf());
    engine.RunFrames(2);
    EXPECT_EQ(TriggerLog().size(), 5u);
}

struct PairCase {
    const char* name;
    bool moverBody, moverTrigger, otherBody, otherTrigger;
    bool reports;
};

TEST_F(TriggerTest, APairReportsWhenOneIsATriggerAndOneHasABody) {
    const PairCase cases[] = {
        {"static trigger moved onto a static solid", false, true, false, false, false},
        {"kinematic trigger onto a static solid", true, true, false, false, true},
        {"static trigger moved onto a resting body", false, true, true, false, true},
        {"kinematic solid into a static trigger", true, false, false, true, true},
        {"two triggers, one with a body", true, true, false, true, true},
        {"two solids with bodies", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        Engine engine(OneStepPerFrame());
        TriggerLog().clear();
        GameObject* other = Place("Other", {0, 1, 0});
        AddBox(other, {2, 2, 2}, c.otherTrigger);
        if (c.otherBody) AddBody(other, false, false);
        GameObject* mover = Place("Mover", {10, 1, 0});
        AddBox(mover, {2, 2, 2}, c.moverTrigger);
        Rigidbody* rb = c.moverBody ? AddBody(mover, true) : nullptr;
        AddProbe(mover, "mover");
        engine.Step();
        if (rb)
            rb->MovePosition({0.5f, 1, 0});
        else
            mover->transform()->SetPosition({0.5f, 1, 0});  // a static collider moved by hand
        engine.Step();
        if (c.reports)
            EXPECT_THAT(TriggerLog(), ElementsAre("mover:enter:Other")) << c.name;
        else
            EXPECT_THAT(TriggerLog(), IsEmpty()) << c.name;
    }
}

TEST_F(TriggerTest, IgnoredLayersAndTheBodysOwnCollidersStaySilent) {
    Engine engine(OneStepPerFrame());
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    GameObject* zone = Place("Zone", {0, 1, 0});
    zone->SetLayer(8);
    AddBox(zone, {4, 4, 4}, true);
    AddProbe(zone, "zone");
    GameObject* car = Place("Car", {0, 1, 0});
    car->SetLayer(9);
    AddBox(car, {1, 1, 1});
    AddBody(car, true);
    // A trigger of the car's own: the car's body inside it is no visitor.
    GameObject* sensor = Place("Sensor", {0, 1, 0}, car);
    sensor->SetLayer(9);
    AddBox(sensor, {3, 3, 3}, true);
    AddProbe(sensor, "sensor");
    engine.Step();
    EXPECT_THAT(TriggerLog(), IsEmpty());
    car->SetLayer(0);
    car->transform()->SetPosition({0.1f, 1, 0});
    engine.Step();
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car"));
    EXPECT_THROW(Physics::IgnoreLayerCollision(32, 0), std::invalid_argument);
}

TEST_F(TriggerTest, ATriggerMovedWithItsParentOrCreatedOnABodyIsSeenWhereItIsNow) {
    Engine engine(OneStepPerFrame());
    GameObject* car = Place("Car", {0, 1, 0});
    AddBox(car, {1, 1, 1});
    AddBody(car, true);
    // A gate on a checkpoint that turns towards the next point: the gate moves with its parent.
    GameObject* point = Place("Point", {3, 1, 0});
    GameObject* gate = Place("Gate", {3, 1, 3}, point);
    AddBox(gate, {4, 4, 0.2f}, true);
    AddProbe(gate, "gate");
    engine.Step();
    EXPECT_THAT(TriggerLog(), IsEmpty());
    point->transform()->SetEulerAngles({0, -90, 0});  // swings the gate from (3,1,3) round to (0,1,0)
    engine.Step();
    EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car"));
    EXPECT_EQ(Physics::stats().staticsReindexed, 1u);
    engine.Step();
    EXPECT_EQ(Physics::stats().staticsReindexed, 0u) << "a static collider that stands still costs no re-index";

    // A trigger added around a body at rest is seen at the next step.
    TriggerLog().clear();
    GameObject* zone = Place("Zone", {0, 1, 0});
    AddBall(zone, 2.0f, true);
    AddProbe(zone, "zone");
    engine.Step();
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car"));
}

// A static trigger brought onto a car at rest, every way a scene can move it: the physics layer
// hears of it through the watched transform, and moving it away again ends the pair.
TEST_F(TriggerTest, AStaticTriggerMovedAnyWayStillRaisesItsEvents) {
    struct World {
        GameObject *holder, *arm, *gate;
    };
    struct Case {
        const char* what;
        std::function<void(World&)> before;  // done a step ahead of the move
        std::function<void(World&)> onto;
    };
    // The car sits at the origin; the gate starts 20 m away, held by an arm 10 m out from its holder.
    const Case cases[] = {
        {"its own world position", nullptr,
         [](World& w) {
             w.gate->transform()->SetPosition({0, 1, 0});
         }},
        {"its holder moves", nullptr,
         [](World& w) {
             w.holder->transform()->SetPosition({-10, 1, 0});
         }},
        {"its holder turns", nullptr,
         [](World& w) {
             w.holder->transform()->SetEulerAngles({0, 180, 0});
         }},
        {"its arm shrinks", nullptr,
         [](World& w) {
             w.holder->transform()->SetPosition({0, 1, 0});
             w.arm->transform()->SetLocalScale({0.5f, 1, 1});
             w.gate->transform()->SetLocalPosition({-20, 0, 0});
         }},
        {"it moves under another object as it was locally", nullptr,
         [](World& w) {
             GameObject* other = Place("Other", {0, 1, 0});
             w.gate->SetParent(other, false);
             w.gate->transform()->SetLocalPosition({0, 0, 0});
         }},
        {"its arm moves under another object", nullptr,
         [](World& w) {
             w.arm->SetParent(Place("Other", {-10, 1, 0}), false);
         }},
        {"twice before one step", nullptr,
         [](World& w) {
             w.holder->transform()->SetPosition({50, 1, 0});
             w.gate->transform()->SetPosition({0, 1, 0});
         }},
        {"a root gate, moved a step after it became one", [](World& w) { w.gate->SetParent(nullptr); },
         [](World& w) {
             w.gate->transform()->SetPosition({0, 1, 0});
         }},
        {"a root gate, put under a holder a step before the holder moves",
         [](World& w) {
             w.gate->SetParent(nullptr);
             w.gate->SetParent(w.arm);
         },
         [](World& w) {
             w.holder->transform()->Translate({-20, 0, 0});
         }},
    };
    for (bool movesOn : {true, false})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (movesOn ? ", moving on" : ", standing"));
            TriggerLog().clear();
            Engine engine(OneStepPerFrame());
            GameObject* car = Place("Car", {0, 1, 0});
            AddBox(car, {1, 1, 1});
            AddBody(car, true);
            World w;
            w.holder = Place("Holder", {10, 1, 0});
            w.arm = Place("Arm", {20, 1, 0}, w.holder);
            w.gate = Place("Gate", {20, 1, 0}, w.arm);
            AddBox(w.gate, {2, 2, 2}, true);
            AddProbe(w.gate, "gate");
            engine.Step();
            if (k.before) {
                k.before(w);
                engine.Step();
            }
            ASSERT_THAT(TriggerLog(), IsEmpty());
            k.onto(w);
            engine.Step();
            EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car"));
            EXPECT_GE(Physics::stats().staticsReindexed, 1u);
            engine.Step();
            EXPECT_EQ(Physics::stats().staticsReindexed, 0u);
            w.gate->transform()->SetPosition({0, 30, 0});
            engine.Step();
            EXPECT_THAT(TriggerLog(), ElementsAre("gate:enter:Car", "gate:exit:Car"));
        }
}

// A body's volume follows every change of its shape, whether the body moves on or stands: the step
// must not keep an outdated one because the body only slid along, or did not move at all.
TEST_F(TriggerTest, AMovingBodysVolumeFollowsChangesToItsShape) {
    struct Case {
        const char* what;
        std::function<void(GameObject*, BoxCollider*)> change;
    };
    const Case cases[] = {
        {"the body's scale",
         [](GameObject* car, BoxCollider*) {
             car->transform()->SetLocalScale({12, 1, 1});
         }},
        {"the box's centre",
         [](GameObject*, BoxCollider* box) {
             box->SetCenter({4.5f, 0, 0});
         }},
        {"the box's size",
         [](GameObject*, BoxCollider* box) {
             box->SetSize({12, 1, 1});
         }},
        {"the body's turn",
         [](GameObject* car, BoxCollider* box) {
             box->SetSize({1, 1, 12});
             car->transform()->SetEulerAngles({0, 90, 0});
         }},
    };
    for (bool movesOn : {true, false})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (movesOn ? ", moving on" : ", standing"));
            TriggerLog().clear();
            Engine engine(OneStepPerFrame());
            GameObject* zone = Place("Zone", {5, 1, 0});
            AddBox(zone, {1, 1, 1}, true);
            AddProbe(zone, "zone");
            GameObject* car = Place("Car", {0, 1, 0});
            BoxCollider* box = AddBox(car, {1, 1, 1});
            Rigidbody* rb = AddBody(car, true);
            for (int i = 1; i <= 3; ++i) {
                rb->MovePosition({0.1f * static_cast<float>(i), 1, 0});
                engine.Step();
            }
            ASSERT_THAT(TriggerLog(), IsEmpty());
            k.change(car, box);
            if (movesOn) rb->MovePosition({0.4f, 1, 0});
            engine.Step();
            EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car"));
        }
}

class Throwing : public Component {
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("bad pick-up"); }
};

TEST_F(TriggerTest, AThrowingCallbackIsLoggedAndTheOthersStillHearIt) {
    Engine engine(OneStepPerFrame());
    LogCapture log;
    GameObject* zone = Place("Zone", {0, 1, 0});
    AddBox(zone, {4, 4, 4}, true);
    zone->AddComponent<Throwing>();
    AddProbe(zone, "zone");
    GameObject* car = Place("Car", {0, 1, 0});
    AddBox(car, {1, 1, 1});
    AddBody(car, true);
    AddProbe(car, "car");
    engine.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Throwing.OnTriggerEnter on 'Zone': bad pick-up"));
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car", "car:enter:Zone"));
}

TEST_F(TriggerTest, TriggersStandStillWhileTheTimeScaleIsZero) {
    Engine engine(OneStepPerFrame());
    GameObject* zone = Place("Zone", {0, 1, 0});
    AddBox(zone, {4, 4, 4}, true);
    AddProbe(zone, "zone");
    GameObject* car = Place("Car", {0, 1, -10});
    AddBox(car, {1, 1, 1});
    AddBody(car, false, false)->SetVelocity({0, 0, 10});
    Time::SetTimeScale(0);
    engine.RunFrames(100);
    EXPECT_EQ(car->transform()->position(), glm::vec3(0, 1, -10));
    Time::SetTimeScale(1);
    engine.RunFrames(100);
    EXPECT_THAT(TriggerLog(), ElementsAre("zone:enter:Car", "zone:exit:Car"));
}

}  // namespace
}  // namespace cd::test
