#include "game/pickup_sounds.h"

#include <gmock/gmock.h>

#include "game/collectable_money_object.h"
#include "game/collectable_multiplayer_money.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "game/speed_cam.h"
#include "support/sound_log.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

class PickupSoundsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MakeSoundEffects();
        GameObject* go = GameObject::Create("Sounds");
        go->SetActive(false);
        sounds = go->AddComponent<Game::PickupSounds>();
        sounds->map = "Sounds/pickup_map";
        sounds->car = "Sounds/pickup_car";
        sounds->money = "Sounds/pickup_money";
        sounds->bonus = "Sounds/bonus_money";
        sounds->flash = "Sounds/camera_flash";
        go->SetActive(true);
    }
    // Sweeps the car through z at the speed and notes what started.
    void Drive(GameObject* car, float z, float kmh = 50.0f) {
        DriveTo(car, {0, 1, z}, kmh);
        log.Watch();
    }

    Game::PickupSounds* sounds = nullptr;
    SoundLog log;
};

TEST_F(PickupSoundsTest, EachKindHasItsSoundAndTheCameraFlashesAtEveryFastPassOnly) {
    Place<Game::MapFragment>("Map", {0, 1, 0});
    Place<Game::ContainerCollectableTrigger>("Container", {0, 1, 20});
    Place<Game::CollectableMoneyObject>("Money", {0, 1, 40});
    auto* cam = Place<Game::SpeedCam>("Cam", {0, 1, 60});
    cam->speed = 80.0f;
    GameObject* car = Car<Game::Player>({0, 1, -10});
    engine.Step();
    Drive(car, 10);
    Drive(car, 30);
    Drive(car, 50);
    Drive(car, 70, 100);  // opens the camera: the flash, no second sound for the collection
    Drive(car, 50, 100);  // open already: it flashes all the same
    Drive(car, 70, 30);   // too slow: no flash
    EXPECT_THAT(log.started, ElementsAre("Sounds/pickup_map", "Sounds/pickup_car", "Sounds/pickup_money",
                                         "Sounds/camera_flash", "Sounds/camera_flash"));

    // The online bonus is handed over as a detached tag, as online play does.
    Game::CollectableMultiplayerMoney tag;
    Game::PickupSounds::Instance->OnCollected(&tag);
    engine.Step();
    log.Watch();
    EXPECT_EQ(log.Count("Sounds/bonus_money"), 1);
}

}  // namespace
}  // namespace cd::test
