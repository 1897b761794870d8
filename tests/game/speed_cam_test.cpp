#include "game/speed_cam.h"

#include <gmock/gmock.h>

#include <cmath>

#include "game/notification_cams.h"
#include "game/player.h"
#include "platform/core/scene_manager.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::SpeedCam;

class SpeedCamTest : public WorldTest {
protected:
    // A camera wanting 80 with an animator and a pursuer parked beside it, put together before
    // it wakes, as a scene load does.
    SpeedCam* Camera80(const std::string& name = "Cam", glm::vec3 at = {0, 1, 0}) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetIsTrigger(true);
        auto* cam = go->AddComponent<SpeedCam>();
        cam->speed = 80.0f;
        cam->anim = go->AddComponent<Animator>();
        auto* lamp = GameObject::Create("Lamp", go)->AddComponent<MeshRenderer>();
        lamp->SetSharedMaterial(lampMaterial);
        cam->lamp = lamp;
        GameObject* pursuer = GameObject::Create("Pursuer", go);
        pursuer->transform()->SetPosition(at + glm::vec3(15, 0, 0));
        pursuer->AddComponent<VehicleCar>();
        pursuer->AddComponent<VehicleAiDriver>();
        go->SetActive(true);
        return cam;
    }
    // The car's reported speed for a velocity along z.
    static float Reported(GameObject* car, float metresPerSecond) {
        car->GetComponent<Rigidbody>()->SetVelocity({0, 0, metresPerSecond});
        return car->GetComponent<VehicleCar>()->speed();
    }
    // Drives the car through the camera so that it reports exactly `kmh` (or the nearest speed
    // at or above it the car can report).
    void Pass(GameObject* car, float kmh, float fromZ, float toZ) {
        car->transform()->SetPosition({0, 1, fromZ});
        engine.Step();
        float v = kmh / 3.6f;
        while (Reported(car, v) < kmh) v = std::nextafter(v, 1e9f);
        auto* rb = car->GetComponent<Rigidbody>();
        rb->SetVelocity({0, 0, toZ > fromZ ? v : -v});
        rb->MovePosition({0, 1, toZ});
        engine.Step();
    }
    // The closed lamp's colour, which every camera's lamp shares.
    std::shared_ptr<Material> lampMaterial = std::make_shared<Material>("lamp", colors::red);
    static Color LampOf(const SpeedCam* cam) { return cam->lamp->sharedMaterial()->color(); }
    std::vector<SpeedCam*> tooSlow;
    void Listen() {
        SpeedCam::OnTooSlow.SubscribeUnowned([this](SpeedCam* c) { tooSlow.push_back(c); });
    }
};

TEST_F(SpeedCamTest, BelowTheSpeedIsTooSlowAndExactlyAtItPasses) {
    SpeedCam* cam = Camera80();
    auto* pursuer = cam->interceptor.get();
    ASSERT_NE(pursuer, nullptr) << "found under the camera";
    EXPECT_FALSE(pursuer->enabled()) << "the pursuer waits";
    GameObject* car = Car<Game::Player>();
    Listen();
    std::vector<Game::CollectableObject*> collected;
    Game::CollectableObject::OnCollected.SubscribeUnowned([&](Game::CollectableObject* o) { collected.push_back(o); });

    Pass(car, 79.9f, -10, 10);
    EXPECT_THAT(tooSlow, ::testing::ElementsAre(cam));
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(Profile().Money(), 100);
    EXPECT_FALSE(pursuer->enabled());
    EXPECT_FALSE(cam->anim->GetBool(SpeedCam::IsOpen));

    // Driven back the other way, from where the first pass ended. The profile starts with 100, so
    // the payment of 100 makes 200.
    Pass(car, 80.0f, 10, -10);
    EXPECT_EQ(car->GetComponent<VehicleCar>()->speed(), 80.0f);
    EXPECT_EQ(tooSlow.size(), 1u);
    EXPECT_THAT(collected, ::testing::ElementsAre(cam));
    EXPECT_EQ(Profile().Money(), 200);
    EXPECT_TRUE(Profile().CurrentCity().CamsCollectedArr()[0]);
    EXPECT_EQ(Profile().CityStorage().TotalCamCount(), 1);
    // The stored text is checked as well as the live profile: the collection must already have
    // been written to the preferences.
    EXPECT_THAT(Stored(), ::testing::HasSubstr(R"("money":200)"));
    EXPECT_THAT(Stored(), ::testing::HasSubstr(R"("totalCamCollected":1)"));
    EXPECT_TRUE(cam->anim->GetBool(SpeedCam::IsOpen));
    EXPECT_TRUE(pursuer->enabled()) << "released";
    EXPECT_TRUE(cam->gameObject()->activeSelf()) << "a passed camera stays";
}

TEST_F(SpeedCamTest, AnOpenCameraPaysNothingMoreButStillReleasesAndStillSaysTooSlow) {
    SpeedCam* cam = Camera80();
    GameObject* car = Car<Game::Player>();
    Listen();
    Pass(car, 100, -10, 10);
    ASSERT_EQ(Profile().Money(), 200);
    // The first pass enabled the pursuer, so without this the check after the second pass would
    // hold even if nothing released it.
    cam->interceptor->SetEnabled(false);  // as if it had never left
    int collections = 0;
    Game::CollectableObject::OnCollected.SubscribeUnowned([&](Game::CollectableObject*) { ++collections; });

    Pass(car, 120, 10, -10);
    EXPECT_EQ(Profile().Money(), 200);
    EXPECT_EQ(Profile().CityStorage().TotalCamCount(), 1);
    EXPECT_EQ(collections, 0);
    EXPECT_TRUE(cam->interceptor->enabled()) << "every fast pass releases the pursuer";

    Pass(car, 30, -10, 10);
    // Listening began before the first pass, so a single entry also shows that the two fast passes
    // raised nothing.
    EXPECT_THAT(tooSlow, ::testing::ElementsAre(cam));
}

// The lamp is a child with a clip that shows it while it plays: every pass at the speed lights it,
// an open camera's too; a slow pass does not.
TEST_F(SpeedCamTest, EveryFastPassFiresTheFlashAndASlowOneDoesNot) {
    SpeedCam* cam = Camera80();
    GameObject* lamp = GameObject::Create("Flash", cam->gameObject());
    auto* flash = lamp->AddComponent<Animator>();
    flash->clips = {{"flash", 0.3f}};
    flash->hiddenWhenIdle = true;
    cam->flash = flash;
    GameObject* car = Car<Game::Player>();
    engine.Step();
    EXPECT_FALSE(flash->IsPlaying());
    EXPECT_EQ(lamp->transform()->localScale(), glm::vec3(0.0f)) << "dark until a pass";

    Pass(car, 60, -10, 10);
    EXPECT_FALSE(flash->IsPlaying());
    Pass(car, 90, 10, -10);
    EXPECT_TRUE(flash->IsPlaying());
    EXPECT_EQ(lamp->transform()->localScale(), glm::vec3(1.0f));
    engine.RunSeconds(0.5);
    EXPECT_FALSE(flash->IsPlaying()) << "a flash, not a lamp left on";
    Pass(car, 90, -10, 10);
    EXPECT_TRUE(flash->IsPlaying()) << "an open camera flashes too";
    EXPECT_EQ(flash->TriggerCount(SpeedCam::FlashTrigger), 2);
}

// Which cameras were passed shows on each: its lamp turns to the open colour, in a copy of the
// material, so the cameras not yet passed stay red; a slow pass changes nothing.
TEST_F(SpeedCamTest, APassedCameraShowsItsLampOpenAndTheOthersStayClosed) {
    SpeedCam* passed = Camera80("A", {0, 1, 0});
    SpeedCam* other = Camera80("B", {0, -50, 0});
    GameObject* car = Car<Game::Player>();
    Pass(car, 60, -10, 10);
    EXPECT_EQ(LampOf(passed), colors::red);
    Pass(car, 90, 10, -10);
    EXPECT_EQ(LampOf(passed), passed->openColor);
    EXPECT_EQ(LampOf(other), colors::red);
    EXPECT_EQ(lampMaterial->color(), colors::red) << "the shared material is left alone";
}

TEST_F(SpeedCamTest, OnlyThePlayersCarCountsAndOnlyWithACar) {
    SpeedCam* cam = Camera80();
    Listen();
    GameObject* traffic = Car<>();
    Pass(traffic, 100, -10, 10);
    // Removed before the next car arrives, so that the two cases cannot mix.
    Destroy(traffic);
    // A Player marker on a body without a VehicleCar cannot be measured.
    GameObject* odd = GameObject::Create("Odd");
    odd->transform()->SetPosition({0, 1, -10});
    auto* rb = odd->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    odd->AddComponent<BoxCollider>();
    odd->AddComponent<Game::Player>();
    engine.Step();
    rb->MovePosition({0, 1, 10});
    engine.Step();
    EXPECT_TRUE(tooSlow.empty());
    EXPECT_FALSE(cam->IsCollected());
    EXPECT_FALSE(cam->interceptor->enabled());
}

TEST_F(SpeedCamTest, ACreatedCameraShowsItsSavedStateAndAnIdOutsideTheListIsLogged) {
    Profile().CurrentCity().CamsCollectedArr()[0] = true;
    SpeedCam* open = Camera80();
    EXPECT_TRUE(open->IsCollected());
    EXPECT_TRUE(open->anim->GetBool(SpeedCam::IsOpen));
    EXPECT_EQ(LampOf(open), open->openColor) << "its lamp shows it open after a reload";
    EXPECT_FALSE(open->interceptor->enabled()) << "idle after a reload, though open";

    for (int i = 1; i < 12; ++i) Place<SpeedCam>("Cam" + std::to_string(i), {0, -50, 0});
    LogCapture log;
    SpeedCam* extra = Camera80("Cam12", {0, -80, 0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SpeedCam: id 12 has no flag")) << "the id is written to the log";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside the city's 12 Cam flags"));
    EXPECT_FALSE(extra->anim->HasParameter(SpeedCam::IsOpen)) << "the rest of the set-up did not run";
    EXPECT_TRUE(extra->gameObject()->GetComponentInChildren<VehicleAiDriver>()->enabled());
    EXPECT_EQ(Profile().Money(), 100);
}

}  // namespace
}  // namespace cd::test
