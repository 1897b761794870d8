#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/notification_cams.h"
#include "game/world_fixture.h"
#include "online/bonus_money.h"
#include "online/multiplayer_bonus_manager.h"
#include "online/online_car_spawner.h"
#include "online/online_session.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/network/in_process_backend.h"
#include "platform/network/network.h"
#include "platform/network/network_client.h"
#include "platform/network/network_view.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/network_car_sync.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ui/windows/game.h"
#include "ui/windows/loading.h"

namespace cd::test {

// Online play on the in-process rooms: this device's client (the networking service) and other
// players as plain clients of the same rooms, driven by the test.
class OnlineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Network::UseServer("");
        // What survives from the start-up scene: the loader with its loading window, the session.
        GameObject* boot = SurvivingBoot(loading);
        session = boot->AddComponent<Game::SessionData>();
        SceneManager::DontDestroyOnLoad(boot);

        paidListener = Game::OnlineSession::BonusPaid.SubscribeUnowned([this](int amount) { paid.push_back(amount); });
        SceneManager::RegisterScene("TestOnline", [this](Scene&) { BuildCity(); });
    }

    void TearDown() override {
        Game::OnlineSession::BonusPaid.Unsubscribe(paidListener);
        WorldTest::TearDown();
    }

    // The online city in small: a camera, the banner, the in-game window, the spawn point, the
    // bonus points and the two online components.
    void BuildCity() {
        Templates::Instantiate("GameUI");
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        cam->AddComponent<Camera>();
        cam->AddComponent<ChaseCamera>();
        GameObject* banner = GameObject::Create("Banner");
        auto* note = banner->AddComponent<Game::NotificationCams>();
        note->icon = GameObject::Create("Icon", banner)->AddComponent<Image>();
        note->successText = GameObject::Create("Success", banner)->AddComponent<Text>();
        note->moneySprite = "icon_money";
        GameObject* spawn = GameObject::Create("SpawnPoint");
        spawn->transform()->SetPosition(spawnAt);
        GameObject* offline = GameObject::Create("OfflineOnly");
        GameObject* points = GameObject::Create("BonusPoints");
        auto* container = points->AddComponent<Game::CheckPointsContainer>();
        for (size_t i = 0; i < pointsAt.size(); ++i)
            GameObject::Create("Point_" + std::to_string(i), points)->transform()->SetPosition(pointsAt[i]);
        GameObject* manager = GameObject::Create("BonusManager");
        manager->SetActive(false);  // configured before it awakes, as a scene file does it
        auto* bonus = manager->AddComponent<Game::MultiplayerBonusManager>();
        bonus->pointsContainer = container;
        bonus->objToDestroy = {offline};
        manager->SetActive(true);
        auto* spawner = GameObject::Create("OnlineCarSpawner")->AddComponent<Game::OnlineCarSpawner>();
        spawner->spawnPoint = spawn;
    }

    // Into a room of this name (joined or created), then into the online city, as the lobby does.
    void EnterOnline(const std::string& room = "room") {
        session->Multiplayer = true;
        Network::ConnectUsingSettings();
        engine.RunFrames(2);
        Network::JoinOrCreateRoom(room, {});
        ASSERT_TRUE(engine.RunUntil([] { return Network::InRoom(); }, 10));
        Network::LoadLevel("TestOnline");
        ASSERT_TRUE(engine.RunUntil([] { return Game::OnlineCarSpawner::Instance && MyCar(); }, 30));
    }

    // Another player in the same in-process rooms.
    std::unique_ptr<NetworkClient> Peer(const std::string& room = "room") {
        auto c = std::make_unique<NetworkClient>(std::make_unique<InProcessBackend>());
        c->SetNickName("Peer");
        c->Connect();
        c->Poll();
        c->JoinOrCreateRoom(room, {});
        c->Poll();
        EXPECT_TRUE(c->InRoom());
        return c;
    }

    static GameObject* MyCar() {
        VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
        return car ? car->gameObject() : nullptr;
    }
    static std::vector<Game::BonusMoney*> Monies() { return SceneManager::FindObjectsOfType<Game::BonusMoney>(true); }
    static Game::BonusMoney* TheMoney() {
        auto all = Monies();
        return all.size() == 1 ? all[0] : nullptr;
    }

    // Sweeps this device's car through a point in the next physics step.
    void DriveMyCarThrough(glm::vec3 at) {
        GameObject* car = MyCar();
        auto* rb = car->GetComponent<Rigidbody>();
        rb->SetPosition(at + glm::vec3(0, 1, -15));
        engine.Step();
        rb->MovePosition(at + glm::vec3(0, 1, 15));
        engine.RunFrames(3);
    }

    std::vector<glm::vec3> pointsAt{{0, 0, 100}, {100, 0, 0}, {100, 0, 100}};
    glm::vec3 spawnAt{5, 0, -10};
    UI::Windows::Loading* loading = nullptr;
    Game::SessionData* session = nullptr;
    std::vector<int> paid;
    SubscriptionId paidListener = 0;

    // The players count the in-game window shows.
    static std::string PlayersShown() {
        auto& game = UI::Windows::Game::Instance;
        return game && game->players ? game->players->text() : "(no window)";
    }
    // Where this device's car was made: the pose the room was told.
    static glm::vec3 MyCarMadeAt() {
        auto* view = MyCar()->GetComponent<NetworkView>();
        return Network::Client().objects().at(view->viewId()).position;
    }
};

}  // namespace cd::test
