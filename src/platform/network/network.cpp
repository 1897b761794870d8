/*
 * Connects one NetworkClient to the engine and the scene. Calls from the game go through the
 * static functions to a lazily made Service, while the engine's Poll slot drains the client's
 * events into Dispatch, which makes or ends game objects, starts scene loads and invokes the
 * static events. The copies map ties a network id to the object made here for it. Copies of the
 * room's objects wait until its scene is active, so a finished load goes through the client's
 * object table again. An object placed here is built at once, without waiting for the room to
 * answer.
 */
#include "platform/network/network.h"

#include <map>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/network/in_process_backend.h"
#include "platform/network/network_view.h"
#include "platform/network/room_server_backend.h"

namespace cd {
namespace {

struct Service {
    std::string url;
    std::unique_ptr<NetworkClient> client;
    // A reference here can have gone null, so lookups test it as well as the key.
    std::map<int, Ref<GameObject>> copies;  // networked objects made in the loaded scenes, by id
    // Empty when no load is under way. While it is set, the room's objects get no copies, as those
    // would land in the scene about to be replaced.
    std::string loading;                    // the room scene being loaded here
    std::string templateFolder;
    Engine* engine = nullptr;
    uint64_t pollId = 0;
    uint64_t sceneListener = 0;

    ~Service() {
        // The engine may be gone or replaced by now; the system is removed only from the engine it
        // was added to.
        if (engine && Engine::TryCurrent() == engine) engine->RemoveSystem(pollId);
    }
};

void Poll();

Service& S() {
    static AppStatic<std::shared_ptr<Service>> service;
    // The first use makes the service and registers Poll, so it needs a current engine.
    if (!*service) {
        auto s = std::make_shared<Service>();
        s->engine = &Engine::Current();
        s->pollId = s->engine->AddSystem(SystemSlot::Poll, [] { Poll(); });
        *service = s;
    }
    return **service;
}

NetworkClient& EnsureClient() {
    Service& s = S();
    // The address is read only when the client is made, so a new address takes effect only after
    // the old client is reset, as UseServer does.
    if (!s.client) {
        std::unique_ptr<NetworkBackend> backend;
        if (s.url.empty())
            backend = std::make_unique<InProcessBackend>();
        else
            backend = std::make_unique<RoomServerBackend>(s.url);
        s.client = std::make_unique<NetworkClient>(std::move(backend));
    }
    return *s.client;
}

bool SceneIsTheRoomsScene() {
    NetworkClient& c = *S().client;
    Scene* active = SceneManager::GetActiveScene();
    // A room whose master never loaded a scene plays in whatever scene its members are in.
    return c.InRoom() && active && S().loading.empty() && (c.roomScene().empty() || active->name() == c.roomScene());
}

// Asking twice for the same id returns the copy that already lives, so joining, a spawn and a
// finished load may all ask for one object. An entry whose object has died is built anew and
// overwritten.
GameObject* MakeCopy(const NetObject& o) {
    Service& s = S();
    if (auto it = s.copies.find(o.id); it != s.copies.end() && it->second) return it->second.get();
    // Searching backwards from position 0 can match only at the start: with "Online/", the path
    // "Online/Car" passes and "Old/Online/Car" does not.
    if (!s.templateFolder.empty() && o.path.rfind(s.templateFolder, 0) != 0) {
        Log::Warningf("Network: object {} names '{}', outside the networked templates; not made", o.id, o.path);
        return nullptr;
    }
    std::unique_ptr<GameObject> go;
    try {
        go = Templates::Build(o.path);
    } catch (const std::exception& e) {
        Log::Errorf("Network: cannot make networked object {} from '{}': {}", o.id, o.path, e.what());
        return nullptr;
    }
    go->transform()->SetLocalPosition(o.position);
    go->transform()->SetLocalRotation(o.rotation);
    auto* view = go->AddComponent<NetworkView>();
    // Pose and identity are set before the object is attached, so it enters the scene with its id
    // and owner known.
    view->Bind(o);
    GameObject* placed = GameObject::Attach(std::move(go), nullptr);
    s.copies[o.id] = placed;
    return placed;
}

// Destroys a copy that the room, not this device, ended: its view must not tell the room again.
void EndCopy(GameObject* go) {
    if (!go) return;
    // The mark must come before the destruction, because ViewDestroyed reads it.
    if (auto* view = go->GetComponent<NetworkView>()) view->MarkEndedByRoom();
    cd::Destroy(go);
}

void DropCopies() {
    Service& s = S();
    // The marked views make ViewDestroyed return early; otherwise it would erase entries from the
    // map this loop is walking.
    for (auto& [id, copy] : s.copies) EndCopy(copy.get());
    s.copies.clear();
}

void MakeMissingCopies() {
    if (!SceneIsTheRoomsScene()) return;
    for (auto& [id, o] : S().client->objects()) MakeCopy(o);
}

void StartLoad(const std::string& scene) {
    Service& s = S();
    Scene* active = SceneManager::GetActiveScene();
    // Ignores a scene that is already loading, or already active with no load pending. With "A"
    // active and "B" loading, a request for "A" still goes ahead, since "B" would replace it.
    if (s.loading == scene || (s.loading.empty() && active && active->name() == scene)) return;
    auto op = SceneManager::LoadSceneAsync(scene, LoadSceneMode::Single);
    if (!op) {
        Log::Errorf("Network: the room's scene '{}' does not exist", scene);
        return;
    }
    s.loading = scene;
    op->OnCompleted([scene](AsyncOperation&) {
        Service& sv = S();
        // Loads can overlap: if "C" was requested after "B", the end of "B" leaves "C" in place,
        // and no copies are made until "C" is done.
        if (sv.loading == scene) sv.loading.clear();
        MakeMissingCopies();
    });
}

// The client has applied the whole batch before the first event gets here, so its state may
// already be ahead of the event in hand.
void Dispatch(const NetEvent& e) {
    using K = NetEvent::Kind;
    Service& s = S();
    switch (e.kind) {
        case K::Connected:
            Network::OnConnectedToMaster.Invoke();
            break;
        case K::ConnectFailed:
            Log::Infof("Network: cannot connect: {}", e.text);
            Network::OnConnectFailed.Invoke(e.text);
            break;
        case K::Disconnected:
            DropCopies();
            Network::OnDisconnected.Invoke(e.text);
            break;
        case K::Joined:
            Log::Infof("Network: joined room '{}' as player {} of {}", e.welcome.roomName, e.welcome.actor,
                       e.welcome.players.size());
            // Copies come before the event, so listeners find the room's objects when its scene is
            // already active.
            MakeMissingCopies();
            Network::OnJoinedRoom.Invoke();
            break;
        case K::JoinFailed:
            Log::Infof("Network: cannot enter a room: {}", e.text);
            Network::OnJoinRoomFailed.Invoke(e.text);
            break;
        case K::Left:
            DropCopies();
            Network::OnLeftRoom.Invoke();
            break;
        case K::PlayerEntered:
            Network::OnPlayerEnteredRoom.Invoke(e.player);
            break;
        case K::PlayerLeft:
            Network::OnPlayerLeftRoom.Invoke(e.player);
            break;
        case K::MasterChanged:
            Network::OnMasterClientSwitched.Invoke(e.player);
            break;
        case K::Spawned:
            // A spawn skipped here is not lost: the client keeps it in its object table, and
            // MakeMissingCopies builds it after the load.
            if (SceneIsTheRoomsScene()) MakeCopy(e.object);
            break;
        case K::Destroyed:
            if (auto it = s.copies.find(e.object.id); it != s.copies.end()) {
                EndCopy(it->second.get());
                s.copies.erase(it);
            }
            break;
        case K::Pose:
            // An object controlled here ignores relayed poses, which would pull it back to an
            // older place.
            if (auto it = s.copies.find(e.pose.id); it != s.copies.end() && it->second)
                if (auto* view = it->second->GetComponent<NetworkView>(); view && !view->IsMine())
                    view->ReceivePose(e.pose);
            break;
        case K::LoadScene:
            StartLoad(e.text);
            break;
        // Nothing to raise: the client has stored the listing, and the counts are read from there.
        case K::Lobby:
            break;
    }
}

void Poll() {
    Service& s = S();
    // Tests the pointer instead of calling Client(), so polling alone does not create a backend.
    if (!s.client) return;
    for (const NetEvent& e : s.client->Poll()) {
        // The try sits inside the loop so that a throwing listener costs only its own event and
        // the rest of the batch is still delivered.
        try {
            Dispatch(e);
        } catch (const std::exception& ex) {
            Log::Errorf("Network: a listener failed: {}", ex.what());
        }
    }
}

}  // namespace

// Naming the current address again keeps the connection. After a real change the next call to
// Client() builds the new backend; the nickname lived in the old client and must be set again.
void Network::UseServer(std::string url) {
    Service& s = S();
    if (s.url == url) return;
    if (s.client) {
        DropCopies();
        s.client->Disconnect();
        s.client.reset();
    }
    s.url = std::move(url);
}

const std::string& Network::serverUrl() { return S().url; }

void Network::SetTemplateFolder(std::string folder) { S().templateFolder = std::move(folder); }

NetworkClient& Network::Client() { return EnsureClient(); }

// These queries go through Client(), so even asking creates the client if there is none.
bool Network::IsConnectedAndReady() { return Client().IsConnectedAndReady(); }
bool Network::IsMasterClient() { return Client().IsMasterClient(); }
bool Network::InRoom() { return Client().InRoom(); }
int Network::PlayerCount() { return Client().PlayerCount(); }
int Network::MaxPlayers() { return Client().maxPlayers(); }
const std::string& Network::RoomName() { return Client().roomName(); }
int Network::CountOfPlayers() { return Client().CountOfPlayers(); }
int Network::CountOfRooms() { return Client().CountOfRooms(); }

void Network::ConnectUsingSettings() { Client().Connect(); }

void Network::Disconnect() {
    DropCopies();
    Client().Disconnect();
}

void Network::SetNickName(std::string name) { Client().SetNickName(std::move(name)); }
const std::string& Network::NickName() { return Client().nickName(); }

void Network::CreateRoom(const std::string& name, const RoomOptions& options) { Client().CreateRoom(name, options); }
void Network::JoinRoom(const std::string& name) { Client().JoinRoom(name); }
void Network::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    Client().JoinOrCreateRoom(name, options);
}
void Network::JoinRandomRoom() { Client().JoinRandomRoom(); }

void Network::LeaveRoom() {
    if (!Client().InRoom()) return;
    DropCopies();
    Client().LeaveRoom();
}

void Network::LoadLevel(const std::string& scene) {
    NetworkClient& c = Client();
    if (!c.InRoom()) {
        Log::Warningf("Network: LoadLevel('{}') outside a room", scene);
        return;
    }
    // The client must record the scene name first, because copies are made only when the active
    // scene matches it.
    c.LoadScene(scene);
    StartLoad(scene);
}

static GameObject* Place(const std::string& path, const glm::vec3& position, const glm::quat& rotation, bool room) {
    NetworkClient& c = Network::Client();
    if (!c.InRoom()) {
        Log::Errorf("Network: cannot instantiate '{}' outside a room", path);
        return nullptr;
    }
    if (room && !c.IsMasterClient()) {
        Log::Errorf("Network: only the master client places room objects ('{}')", path);
        return nullptr;
    }
    if (!IsSafeResourcePath(path) || !Templates::Exists(path)) {
        Log::Errorf("Network: there is no networked object template '{}'", path);
        return nullptr;
    }
    // The id comes from this client's own block, so the copy can be made at once. A Spawned event
    // with the same id would find this copy and not build a second one.
    int id = c.Spawn(path, position, rotation, room);
    return MakeCopy({id, path, room ? kRoomOwner : c.actor(), position, rotation});
}

GameObject* Network::Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation) {
    return Place(path, position, rotation, false);
}

GameObject* Network::InstantiateRoomObject(const std::string& path, const glm::vec3& position,
                                           const glm::quat& rotation) {
    return Place(path, position, rotation, true);
}

void Network::Destroy(GameObject* object) {
    if (!object) return;
    auto* view = object->GetComponent<NetworkView>();
    if (!view) {
        Log::Warningf("Network: '{}' is not a networked object; destroyed here only", object->name());
        cd::Destroy(object);
        return;
    }
    if (!view->IsMine()) {
        Log::Warningf("Network: object {} belongs to another player", view->viewId());
        return;
    }
    Client().Destroy(view->viewId());
    // The room has just been told, so the mark keeps ViewDestroyed from sending a second request
    // for the same id.
    view->MarkEndedByRoom();
    S().copies.erase(view->viewId());
    cd::Destroy(object);
}

void Network::SendPose(const NetPose& pose) { Client().SendPose(pose); }

void Network::Shutdown() {
    Service& s = S();
    // Does not go through Client(), which would create a connection just to close it.
    if (!s.client) return;
    DropCopies();
    s.client->Disconnect();
    // Lets a real backend send its goodbye before the process goes.
    s.client->Poll();
}

void Network::ViewDestroyed(NetworkView& view) {
    if (view.endedByRoom()) return;
    Service& s = S();
    // Only this client's own objects are reported below. A room object that goes with the scene
    // stays in the room and gets a new copy once the room's scene is loaded again.
    s.copies.erase(view.viewId());
    // This client's own object, gone with its scene: the others must not keep a car nobody drives.
    if (s.client && s.client->InRoom() && !view.isRoomObject() && view.ownerActor() == s.client->actor())
        s.client->Destroy(view.viewId());
}

}  // namespace cd
