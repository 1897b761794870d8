/*
 * Network events drive this component: OnEnable subscribes, and the handlers either spawn the car
 * or run a rejoin loop. The loop's state is rejoinUntil_, a real-time deadline that is negative
 * outside it. OnConnectionLost sets it, TryRejoin makes one attempt, RejoinFailed queues the next
 * or gives up, and OnJoinedRoom ends it on success. room_ is recorded on entering a room, because
 * the rejoin goes by that name. Awake has to run before OnEnable and Start, which both check the
 * offline_ flag it sets.
 */
#include "online/online_car_spawner.h"

#include "game/game_data.h"
#include "game/player.h"
#include "online/multiplayer_bonus_manager.h"
#include "online/online_car_list.h"
#include "online/online_session.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/network/network.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ui/windows/game.h"

namespace Game {

OnlineCarSpawner::~OnlineCarSpawner() = default;

void OnlineCarSpawner::Awake() {
    // Outside a multiplayer session the whole object goes and Instance stays unset. offline_ keeps
    // OnEnable and Start inert should they still run after the Destroy call.
    if (!SessionData::Instance || !SessionData::Instance->Multiplayer) {
        offline_ = true;
        cd::Destroy(gameObject());
        return;
    }
    Instance = this;
    OnlineSession::UseNetworkedTemplates();
}

void OnlineCarSpawner::OnEnable() {
    if (offline_) return;
    cd::Network::OnJoinedRoom.Subscribe(this, &OnlineCarSpawner::OnJoinedRoom);
    cd::Network::OnPlayerEnteredRoom.Subscribe(this, &OnlineCarSpawner::OnPlayersChanged);
    cd::Network::OnPlayerLeftRoom.Subscribe(this, &OnlineCarSpawner::OnPlayersChanged);
    // rejoining() is tested first because TryRejoin also sets connectedWithThis; the other order
    // would send a returning player into a random room. A connection that neither flag claims is
    // left alone.
    cd::Network::OnConnectedToMaster.Subscribe(this, [this] {
        // Back after a loss: into the same room (made again when the server lost it with the
        // process). Connected from this scene: into any open room, or a new one.
        if (rejoining())
            cd::Network::JoinOrCreateRoom(room_, {});
        else if (connectedWithThis)
            cd::Network::JoinRandomRoom();
    });
    // During a rejoin this is one failed attempt. Otherwise it is the random join that found no
    // room, and a new one is opened.
    cd::Network::OnJoinRoomFailed.Subscribe(this, [this](const std::string& why) {
        if (rejoining()) return RejoinFailed(why);
        if (connectedWithThis && !cd::Network::InRoom()) cd::Network::CreateRoom(OnlineSession::NewRoomName(), {});
    });
    cd::Network::OnConnectFailed.Subscribe(this, [this](const std::string& why) {
        if (rejoining()) RejoinFailed(why);
    });
    // A disconnection with a reason is one nobody asked for.
    cd::Network::OnDisconnected.Subscribe(this, [this](const std::string& why) {
        if (why.empty()) return;
        // A drop during a rejoin counts as a failed attempt. Going through OnConnectionLost again
        // would restart the deadline, and the loop might never end.
        if (rejoining())
            RejoinFailed(why);
        else
            OnConnectionLost(why);
    });
}

void OnlineCarSpawner::OnConnectionLost(const std::string& why) {
    lossReason_ = why;
    cd::Log::Warningf("Network: {}", why);
    ConnectionLost.Invoke(why);
    // Without reconnecting, or with no room to return to, the deadline 0.0 has already passed, so
    // RejoinFailed skips its retry and goes straight on to giving up.
    if (!reconnectIfFails || room_.empty()) {
        rejoinUntil_ = 0.0;  // gives up at once
        return RejoinFailed(why);
    }
    // Real time, so a changed time scale does not stretch the limit: a loss at 100 s allows new
    // attempts until 120 s.
    rejoinUntil_ = cd::Time::realtimeSinceStartup() + kRejoinSeconds;
    SceneLoader::ShowLoadingWindow();
    TryRejoin();
}

void OnlineCarSpawner::TryRejoin() {
    // A retry queued by RejoinFailed can fire after the rejoin has ended; it must then do nothing.
    if (!rejoining()) return;
    // OnJoinedRoom returns early without this flag, and the player would be back in the room
    // without a car.
    connectedWithThis = true;
    // Still connected means only the room has to be entered again. Otherwise this just connects,
    // and the OnConnectedToMaster handler goes on to join the room.
    if (cd::Network::IsConnectedAndReady()) {
        cd::Network::JoinOrCreateRoom(room_, {});
        return;
    }
    cd::Log::Info("Connecting to server");
    cd::Network::SetNickName(OnlineSession::DefaultName());
    cd::Network::ConnectUsingSettings();
}

void OnlineCarSpawner::RejoinFailed(const std::string& why) {
    // The deadline is checked only when an attempt fails. With a limit of 120 s, an attempt begun
    // at 119 s that succeeds at 121 s still counts as a rejoin.
    if (cd::Time::realtimeSinceStartup() < rejoinUntil_) {
        cd::Log::Infof("Network: not back yet ({}); trying again", why);
        Invoke([this] { TryRejoin(); }, kRejoinPauseSeconds, true);
        return;
    }
    // From here rejoining() is false, so a queued TryRejoin or a late connection event no longer
    // acts as part of the loop.
    rejoinUntil_ = -1.0;
    std::string server = cd::Network::serverUrl().empty() ? "the in-process rooms" : cd::Network::serverUrl();
    // One line naming the server: the network's reason names it already, as a rule.
    std::string line = lossReason_.find(server) != std::string::npos
                           ? lossReason_
                           : fmt::format("lost the room server at {}: {}", server, lossReason_);
    if (reconnectIfFails && !room_.empty())
        line += fmt::format("; the room '{}' could not be rejoined within {} s", room_, kRejoinSeconds);
    cd::Log::Warningf("Network: {}", line);
    cd::Network::Disconnect();
    SceneLoader::HideLoadingWindow();
    // Set before the menu loads, so that the lobby finds it when it shows its out-of-lobby panel.
    OnlineSession::serverLost = true;
    ServerLost.Invoke(line);
    // Out to the menu, as the in-game window's way there goes.
    cd::Time::SetTimeScale(1.0f);
    SceneLoader::LoadMenu();
}

// An event subscribed in OnEnable needs its line here too, or the network would go on calling a
// disabled component.
void OnlineCarSpawner::OnDisable() {
    cd::Network::OnJoinedRoom.Unsubscribe(this);
    cd::Network::OnPlayerEnteredRoom.Unsubscribe(this);
    cd::Network::OnPlayerLeftRoom.Unsubscribe(this);
    cd::Network::OnConnectedToMaster.Unsubscribe(this);
    cd::Network::OnJoinRoomFailed.Unsubscribe(this);
    cd::Network::OnConnectFailed.Unsubscribe(this);
    cd::Network::OnDisconnected.Unsubscribe(this);
}

void OnlineCarSpawner::Start() {
    if (offline_) return;
    if (reconnectIfFails && !cd::Network::IsConnectedAndReady()) {
        connectedWithThis = true;
        cd::Log::Info("Connecting to server");
        cd::Network::SetNickName(OnlineSession::DefaultName());
        cd::Network::ConnectUsingSettings();
    }
    // Whoever is in the room when the scene starts gets a car, master or not.
    if (cd::Network::IsConnectedAndReady() && cd::Network::InRoom()) {
        // A room entered from the lobby was joined before this component subscribed, so
        // OnJoinedRoom did not record its name.
        room_ = cd::Network::RoomName();
        Spawn();
    }
}

void OnlineCarSpawner::OnJoinedRoom() {
    room_ = cd::Network::RoomName();
    if (rejoining()) {
        // Ended before Rejoined is raised, so its listeners see rejoining() as false.
        rejoinUntil_ = -1.0;
        cd::Log::Infof("Network: rejoined room '{}'", room_);
        // A room made again plays in this scene: the master says so for whoever comes next.
        if (cd::Network::IsMasterClient())
            if (cd::Scene* scene = gameObject()->scene()) cd::Network::LoadLevel(scene->name());
        Rejoined.Invoke();
    }
    // A join this component did not set off gets no car here; Start has the spawn for a room
    // entered beforehand.
    if (!connectedWithThis) return;
    if (menu)
        menu->SetActive(true);
    else
        Spawn();
}

// The counts are read afresh from the network, so it does not matter which player came or went.
void OnlineCarSpawner::OnPlayersChanged(const cd::NetPlayer&) { RefreshPlayersCount(); }

void OnlineCarSpawner::RefreshPlayersCount() {
    if (UI::Windows::Game::Instance)
        UI::Windows::Game::Instance->UpdatePlayersCountText(cd::Network::PlayerCount(), cd::Network::MaxPlayers());
}

void OnlineCarSpawner::Spawn() {
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // The old car's pose has to be read before that car is destroyed below; it is where the new
    // one appears.
    cd::VehicleCar* current = cd::VehicleRegistry::ActivePlayerVehicle();
    if (current) {
        position = current->transform()->position();
        rotation = current->transform()->rotation();
    }
    // A position of exactly (0, 0, 0) is taken as "no pose", which covers both a missing car and
    // one still at the origin.
    if (position == glm::vec3(0.0f) && spawnPoint) {
        position = spawnPoint->transform()->position();
        rotation = spawnPoint->transform()->rotation();
    }
    if (current) cd::Network::Destroy(current->gameObject());

    std::string path = OnlineCarList::Get().PathOf(GameData::CurrentProfile().CurrentCarId());
    // A car last at (10, 2, 5) comes back at (10, 3, 5) with the same rotation.
    cd::GameObject* car = cd::Network::Instantiate(path, position + glm::vec3(0.0f, 1.0f, 0.0f), rotation);
    if (!car) {
        // Hidden before the throw, since the normal call at the end of the method is not reached.
        SceneLoader::HideLoadingWindow();
        throw std::runtime_error("OnlineCarSpawner: the networked car '" + path + "' could not be made");
    }
    // Registering comes before the Player marker is added, because the marker goes on whatever
    // ActivePlayerVehicle() returns by then.
    if (auto* vehicle = car->GetComponent<cd::VehicleCar>()) {
        cd::VehicleRegistry::RegisterPlayerVehicle(vehicle);
        vehicle->SetCanControl(true);
    }
    if (auto* camera = cd::VehicleRegistry::ActivePlayerCamera()) camera->SetTarget(car->transform());
    if (cd::VehicleCar* player = cd::VehicleRegistry::ActivePlayerVehicle())
        player->gameObject()->AddComponent<Player>();
    // Passing true leaves bonus money that is already in the room where it is, so a re-spawned car
    // does not move it.
    if (MultiplayerBonusManager::Instance) MultiplayerBonusManager::Instance->Spawn(true);
    RefreshPlayersCount();
    SceneLoader::HideLoadingWindow();
}

CD_REGISTER_COMPONENT(OnlineCarSpawner);

}  // namespace Game
