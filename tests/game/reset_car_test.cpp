/*
 * Tests the button that offers to put a stuck car back on the road. The first fixture holds the
 * car still with a kinematic body, so pedal frames, tilt, speed and the road node search can each
 * be set directly; the second drives a real car template at the game's frame rate. In both, the
 * car is registered as the player's vehicle and given its Player before CarSpawner::Inited fires,
 * since the button stays idle until that event. Input goes in through VehicleRegistry, and the
 * outcome is read from the button's image, its counter and the car's body.
 */
#include "game/reset_car.h"

#include <gtest/gtest.h>

#include "game/car_spawner.h"
#include "game/player.h"
#include "platform/core/scene_file.h"
#include "platform/physics/sphere_collider.h"
#include "platform/traffic/road_node.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_registry.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::ResetCar;

// The car stands at (5, 0, 5), and the distances noted beside the nodes in the tests are measured
// from there.
class ResetCarTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        car = GameObject::Create("PlayerCar");
        car->transform()->SetPosition({5, 0, 5});
        body = car->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);  // stuck: it goes nowhere, whatever the pedals say
        car->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
        VehicleRegistry::RegisterPlayerVehicle(car->AddComponent<VehicleCar>());
        car->AddComponent<Game::Player>();

        GameObject* button = GameObject::Create("ResetButton");
        image = button->AddComponent<Image>();
        tap = button->AddComponent<Button>();
        // Switched off while ResetCar is added and given its fields, so that it wakes with the
        // layer mask and image already in place.
        button->SetActive(false);
        reset = button->AddComponent<ResetCar>();
        reset->layerMask = RoadNode::kLayerMask;
        reset->image = image;
        button->SetActive(true);
    }
    // The tests give nodes different yaws, so the rotation the car ends up with also tells which
    // node was chosen.
    GameObject* Node(glm::vec3 at, float yaw, int layer = RoadNode::kLayer, float radius = 0.5f) {
        GameObject* go = GameObject::Create("Node");
        go->SetLayer(layer);
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles({0, yaw, 0});
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(true);
        go->AddComponent<RoadNode>();
        return go;
    }
    // Both pedals count towards inputAbs: 0.5 and 0.5 add 1 a frame, as much as full throttle
    // alone.
    void Pedals(float throttle, float brake) { VehicleRegistry::SetPlayerInput({throttle, brake, 0}); }
    bool Shown() const { return image->enabled(); }

    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    Image* image = nullptr;
    Button* tap = nullptr;
    ResetCar* reset = nullptr;
};

TEST_F(ResetCarTest, HiddenUntilTheCarIsFoundThenAfterMoreThan30FramesOfPedalsInVain) {
    Pedals(0.5f, 0.5f);
    // These 40 frames come before the car is known and must not count, otherwise inputAbs would
    // stand at 70 and not 30 further down.
    engine.RunFrames(40);
    EXPECT_FALSE(Shown()) << "not before the scene is ready";
    EXPECT_FALSE(reset->isInited);
    Game::CarSpawner::Inited.Invoke();
    EXPECT_TRUE(reset->isInited);
    EXPECT_EQ(reset->playerCar.get(), car);
    EXPECT_EQ(reset->playerRigidbody.get(), body);
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(reset->inputAbs, 30.0f);
    EXPECT_FALSE(Shown()) << "30 frames of full input are not yet more than 30";
    engine.Step();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(tap->Click());
    EXPECT_EQ(reset->inputAbs, 0.0f) << "pressed: it starts counting again";
}

// No pedal is pressed here, so the tilt alone decides. Rolled by 180 degrees the car's up points
// straight down; at 80 degrees its vertical part is cos 80, about 0.17, still positive, and the
// button hides again.
TEST_F(ResetCarTest, OnItsRoofAtRestItShowsAtOnce) {
    car->transform()->SetEulerAngles({0, 0, 180});
    Game::CarSpawner::Inited.Invoke();
    engine.Step();
    EXPECT_TRUE(Shown());
    car->transform()->SetEulerAngles({0, 0, 80});  // on its side, up still above the horizon
    engine.Step();
    EXPECT_FALSE(Shown());
}

TEST_F(ResetCarTest, MovingAtThreeOrMoreClearsTheInputAndHidesIt) {
    Game::CarSpawner::Inited.Invoke();
    car->transform()->SetEulerAngles({0, 0, 180});
    Pedals(1, 0);
    // The car lies on its roof, so the button shows whenever the speed is below 3, although 5
    // frames of input are far from 30. The order matters: the case at 3.0 clears the count, so the
    // last one ends at 5 and not 10.
    struct Case {
        float speed;
        float inputAfter;
        bool shown;
    } const cases[] = {{2.9f, 5.0f, true}, {3.0f, 0.0f, false}, {2.0f, 5.0f, true}};
    for (const Case& c : cases) {
        body->SetVelocity({0, 0, c.speed});
        engine.RunFrames(5);
        EXPECT_FLOAT_EQ(reset->inputAbs, c.inputAfter) << c.speed;
        EXPECT_EQ(Shown(), c.shown) << c.speed;
    }
}

TEST_F(ResetCarTest, ResetPutsTheCarOnTheNearestOfSeveralRoadNodesInReach) {
    Node({5, 0, 50}, 0);    // 45 away: out of reach
    Node({7, 0, 5}, 0, 0);  // nearest of all, but not on the road layer
    Node({5, 0, 40}, 10);   // 35 away
    // 20 away, but its wide volume reaches to 6 from the car: the search reports it first.
    Node({-15, 0, 5}, 20, RoadNode::kLayer, 14.0f);
    // The expected choice: centres are compared, so 8 beats the wide node's 20, although that
    // one's volume comes closer, to 6 against 7.5 here.
    GameObject* node = Node({5, 0, 13}, 90);  // 8
    Node({5, 0, -8}, 50);                     // 13
    car->transform()->SetEulerAngles({0, 0, 180});
    Game::CarSpawner::Inited.Invoke();
    engine.Step();
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(tap->Click());
    EXPECT_EQ(body->position(), node->transform()->position());
    EXPECT_EQ(body->rotation(), node->transform()->rotation());
    // SetUp made the body kinematic, so it is the reset that frees it; otherwise the car could not
    // drive off.
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(reset->inputAbs, 0.0f);
}

TEST_F(ResetCarTest, WithoutARoadNodeInReachTheCarIsSetUprightHigherAndFurtherOn) {
    Node({5, 0, 50}, 0);
    car->transform()->SetEulerAngles({20, 30, 180});
    Game::CarSpawner::Inited.Invoke();
    engine.Step();
    ASSERT_TRUE(Shown());
    reset->OnClick();
    EXPECT_EQ(body->rotation(), glm::quat(1, 0, 0, 0)) << "upright, facing the world's forward";
    glm::vec3 p = body->position();
    // The car moves from (5, 0, 5) by 1.5 up and 1.5 along the world's z. That x stays at 5 shows
    // the shift ignores the car's own yaw of 30 degrees.
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 1.5f);
    EXPECT_FLOAT_EQ(p.z, 6.5f);
    EXPECT_FALSE(body->isKinematic());
}

TEST_F(ResetCarTest, AHiddenButtonCannotBePressed) {
    // This node is only 5 away, so a press that got through would move the car and free its body;
    // the checks below would notice both.
    Node({5, 0, 10}, 0);
    Game::CarSpawner::Inited.Invoke();
    engine.Step();
    ASSERT_FALSE(Shown());
    tap->Click();
    EXPECT_EQ(body->position(), glm::vec3(5, 0, 5));
    EXPECT_TRUE(body->isKinematic());
}

// The game's own starting car at the game's 60 frames a second, the button with its caption: a
// normal start gets the car going before the rule's 30 frames of pedal, a wall in the way does not.
class ResetCarOnTheRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Localization::Localizator::SetLanguage(SystemLanguage::English);
        GameObject* go = Templates::Instantiate("Car_0_Game", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        car = go->GetComponent<VehicleCar>();
        VehicleRegistry::RegisterPlayerVehicle(car);
        go->AddComponent<Game::Player>();

        GameObject* button = GameObject::Create("ResetButton");
        button->SetActive(false);
        image = button->AddComponent<Image>();
        button->AddComponent<Button>();
        caption = GameObject::Create("Label", button)->AddComponent<Text>();
        reset = button->AddComponent<ResetCar>();
        reset->image = image;
        reset->label = caption;
        button->SetActive(true);
        engine.Step();
        // Fired last, because this is when the button picks up the player's car, which must be
        // registered by then.
        Game::CarSpawner::Inited.Invoke();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
    // Frames of full throttle until the button shows; -1 when it never does in that many.
    int FramesUntilShown(int frames) {
        // Set once: the input stays in force over the frames that follow.
        VehicleRegistry::SetPlayerInput({1.0f, 0.0f, 0.0f});
        // Counts from 1, so the result is the number of frames run: 31 means the button appeared
        // on the 31st.
        for (int i = 1; i <= frames; ++i) {
            engine.Step();
            EXPECT_EQ(caption->enabled(), image->enabled()) << "the caption goes with the button";
            if (image->enabled()) return i;
        }
        return -1;
    }

    Engine engine;  // 60 frames a second, as the game runs
    VehicleCar* car = nullptr;
    Image* image = nullptr;
    Text* caption = nullptr;
    ResetCar* reset = nullptr;
};

TEST_F(ResetCarOnTheRoadTest, ANormalStartNeverShowsTheButton) {
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(caption->enabled());
    // 180 frames of throttle are far more than 30, so the button stays hidden only because the car
    // gets fast enough in time to clear the count.
    EXPECT_EQ(FramesUntilShown(3 * 60), -1);
    EXPECT_GT(car->speed(), 50.0f);
}

TEST_F(ResetCarOnTheRoadTest, ACarPushingAgainstAWallGetsTheButtonAfterThe30Frames) {
    // A wall just ahead of the car's nose (2.1 m from its centre).
    GameObject* wall = GameObject::Create("Wall");
    // The wall is 0.5 m deep, so its near face is at 2.6 - 0.25 = 2.35 m, which leaves the nose
    // 0.25 m. That is too short a run to clear the count, so it grows from the first frame and
    // passes 30 on frame 31.
    wall->transform()->SetPosition({0, 1, 2.6f});
    wall->AddComponent<BoxCollider>()->SetSize({10, 2, 0.5f});
    EXPECT_EQ(FramesUntilShown(3 * 60), 31);
    // speed() is in km/h and kStillSpeed in m/s, hence the factor 3.6.
    EXPECT_LT(car->speed(), ResetCar::kStillSpeed * 3.6f);
    EXPECT_TRUE(caption->enabled());
}

}  // namespace
}  // namespace cd::test
