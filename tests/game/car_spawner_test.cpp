/*
 * Checks how a city scene gets its player car: the spawner builds the chosen car in the frame it
 * starts, hands it to the player and the chase camera, then two seconds of game time later
 * announces the scene, and goes away a second after that. The fixture shows the loading window and
 * counts announcements, so each test can tell whether set-up has finished. Online play and a car
 * without a configuration are the two paths on which no car is spawned.
 */
#include "game/car_spawner.h"

#include <gmock/gmock.h>

#include "game/player.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ui/windows/loading.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::CarSpawner;

// Reads what the track run controller reads before its own first frame.
class TrackProbe : public Component {
public:
    bool sawCar = false;
    void Start() override { sawCar = CarSpawner::Instance && CarSpawner::Instance->spawned; }
};

class CarSpawnerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The surviving loader with its loading window shown, as a city scene finds it.
        SurvivingBoot(loading);
        loading->Show();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        cam->AddComponent<Camera>();
        chase = cam->AddComponent<ChaseCamera>();

        // A count and not a flag, so that a second announcement would show up.
        CarSpawner::Inited.SubscribeUnowned([this] { ++inited; });
    }
    // The default pose is away from the origin and turned, so a car left at its template's own
    // pose fails the position and rotation checks.
    CarSpawner* Spawner(glm::vec3 at = {5, 0, 7}, float yaw = 90) {
        GameObject* go = GameObject::Create("CarSpawner");
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles({0, yaw, 0});
        return go->AddComponent<CarSpawner>();
    }

    UI::Windows::Loading* loading = nullptr;
    ChaseCamera* chase = nullptr;
    int inited = 0;
};

TEST_F(CarSpawnerTest, SpawnsTheChosenCarForThePlayerAndAnnouncesTheSceneTwoSecondsLater) {
    Profile().SetCurrentCarId(3);
    // The probe is created before the spawner, so it cannot see the car merely because the spawner
    // was made first.
    auto* probe = GameObject::Create("Track")->AddComponent<TrackProbe>();
    CarSpawner* spawner = Spawner();
    // One step is enough for the car: only the announcement waits, not the spawning.
    engine.Step();
    EXPECT_TRUE(probe->sawCar) << "the spawner starts before the track controller";
    ASSERT_EQ(CarSpawner::Instance.get(), spawner);
    GameObject* car = spawner->spawned.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Car_3");
    EXPECT_EQ(car->transform()->position(), glm::vec3(5, 0, 7));
    EXPECT_EQ(car->transform()->rotation(), spawner->transform()->rotation());
    auto* vehicle = car->GetComponent<VehicleCar>();
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), vehicle);
    EXPECT_TRUE(vehicle->canControl());
    EXPECT_EQ(chase->targetObject(), car);
    EXPECT_NE(car->GetComponent<Game::Player>(), nullptr);
    EXPECT_EQ(vehicle->maxSpeed, 195.0f) << "Car_3 as its template has it (no upgrades)";

    // Game time: a pause holds the announcement back.
    Time::SetTimeScale(0);
    // Five seconds is well over the two the announcement waits, so a timer that ran on real time
    // would have fired here.
    engine.RunSeconds(5);
    EXPECT_EQ(inited, 0);
    Time::SetTimeScale(1);
    // With the paused stretch not counted, this ends just short of two seconds, and the 0.2 that
    // follow carry it past them. The last 1.1 pass the spawner's third second.
    engine.RunSeconds(1.9);
    EXPECT_EQ(inited, 0);
    EXPECT_TRUE(loading->IsShown());
    engine.RunSeconds(0.2);
    EXPECT_EQ(inited, 1);
    EXPECT_FALSE(loading->IsShown());
    EXPECT_TRUE(CarSpawner::Instance) << "the spawner stays a second more";
    engine.RunSeconds(1.1);
    EXPECT_FALSE(CarSpawner::Instance);
    EXPECT_TRUE(car->activeInHierarchy()) << "the car stays for the scene";
    EXPECT_EQ(inited, 1);
}

TEST_F(CarSpawnerTest, OnlineItOnlyPublishesItself) {
    auto* session = GameObject::Create("Session")->AddComponent<Game::SessionData>();
    // Set before the spawner has its first frame, since that is when it would otherwise spawn a
    // car.
    session->Multiplayer = true;
    CarSpawner* spawner = Spawner();
    // Four seconds cover both the announcement at two and the removal at three, so a spawner still
    // present shows that neither was started.
    engine.RunSeconds(4);
    EXPECT_EQ(CarSpawner::Instance.get(), spawner);
    EXPECT_FALSE(spawner->spawned);
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), nullptr);
    EXPECT_EQ(inited, 0);
    EXPECT_TRUE(loading->IsShown()) << "online play hides it when its car is there";
}

TEST_F(CarSpawnerTest, ACarWithoutATemplateIsLoggedAndTheSceneStillGetsGoing) {
    Profile().SetCurrentCarId(42);  // no such car
    LogCapture log;
    CarSpawner* spawner = Spawner();
    engine.RunSeconds(2.1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no CarData with id 42"));
    EXPECT_FALSE(spawner->spawned);
    EXPECT_EQ(inited, 1);
    EXPECT_FALSE(loading->IsShown()) << "the player is not left behind the loading window";
}

TEST_F(CarSpawnerTest, MovesTheCarAndThePlayersCameraToAPose) {
    CarSpawner* spawner = Spawner();
    // The spawner has to have started, because moving the car needs one that is already spawned.
    engine.Step();
    GameObject* mark = GameObject::Create("FirstCheckpoint");
    mark->transform()->SetPosition({100, 0, -40});
    mark->transform()->SetEulerAngles({0, 180, 0});
    spawner->MoveCarAndCameraToTransform(mark->transform());
    // No step runs between the move and these checks, so they see the pose as it was set and not
    // what a frame of physics or of chasing makes of it.
    EXPECT_EQ(spawner->spawned->transform()->position(), glm::vec3(100, 0, -40));
    EXPECT_EQ(spawner->spawned->transform()->rotation(), mark->transform()->rotation());
    EXPECT_EQ(chase->transform()->position(), glm::vec3(100, 0, -40));
    EXPECT_EQ(chase->transform()->rotation(), mark->transform()->rotation());
}

}  // namespace
}  // namespace cd::test
