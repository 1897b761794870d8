#include "platform/network/network_client.h"

#include <algorithm>
#include <cmath>

namespace cd {
namespace {

// One NaN or infinity would spread through every transform computed from it, so each component is
// tested.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A rotation from a peer, made a unit quaternion; the identity when it cannot be.
glm::quat Unit(const glm::quat& q) {
    // Dividing by a length near zero would give huge or undefined values. A quaternion with w = 2
    // and the rest 0 has length 2 and becomes the identity.
    float len = glm::length(q);
    return len > 1e-6f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// An object a peer may ask this client to make: a template name, and a room-only template only
// as the room's.
bool Acceptable(const NetObject& o) {
    return IsSafeResourcePath(o.path) && (o.owner == kRoomOwner || !IsRoomOnlyTemplate(o.path));
}

}  // namespace

NetworkClient::NetworkClient(std::unique_ptr<NetworkBackend> backend) : backend_(std::move(backend)) {}

NetworkClient::~NetworkClient() = default;

void NetworkClient::Connect() {
    if (state_ != State::Disconnected) return;
    state_ = State::Connecting;
    backend_->Connect();
}

void NetworkClient::Disconnect() {
    if (state_ == State::Disconnected) return;
    backend_->Disconnect();
    ClearRoom();
    rooms_.clear();
    counts_ = {};
    state_ = State::Disconnected;
}

void NetworkClient::SetNickName(std::string name) {
    nickName_ = std::move(name);
    backend_->SetNickName(nickName_);
}

void NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    // Joining lasts until Poll applies Joined or JoinFailed, and IsConnectedAndReady is false
    // meanwhile.
    state_ = State::Joining;
    backend_->EnterRoom(NetworkBackend::JoinMode::Create, name, options);
}

void NetworkClient::JoinRoom(const std::string& name) {
    state_ = State::Joining;
    backend_->EnterRoom(NetworkBackend::JoinMode::Join, name, {});
}

void NetworkClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    state_ = State::Joining;
    backend_->EnterRoom(NetworkBackend::JoinMode::JoinOrCreate, name, options);
}

void NetworkClient::JoinRandomRoom() {
    state_ = State::Joining;
    backend_->EnterRoom(NetworkBackend::JoinMode::JoinRandom, "", {});
}

void NetworkClient::LeaveRoom() {
    // Joining counts too, so an entry still pending can be called off. The Left event that follows
    // finds the state already Connected and changes nothing.
    if (state_ != State::InRoom && state_ != State::Joining) return;
    backend_->LeaveRoom();
    ClearRoom();
    state_ = State::Connected;
}

int NetworkClient::Spawn(const std::string& path, const glm::vec3& position, const glm::quat& rotation,
                         bool roomObject) {
    if (!InRoom() || !IsSafeResourcePath(path)) return 0;
    // The next id of this actor's block that no object holds, going round at the end: the block
    // is only as full as the objects alive, whatever was made before.
    int id = 0;
    for (int tries = 0; tries < kIdsPerActor && !id; ++tries) {
        nextObject_ = nextObject_ % (kIdsPerActor - 1) + 1;
        int candidate = actor_ * kIdsPerActor + nextObject_;
        if (!objects_.count(candidate)) id = candidate;
    }
    if (!id) return 0;
    NetObject o{id, path, roomObject ? kRoomOwner : actor_, position, rotation};
    NetRequest r;
    r.kind = NetRequest::Kind::Spawn;
    r.object = o;
    backend_->Send(r);
    return o.id;
}

void NetworkClient::Destroy(int id) {
    if (!InRoom()) return;
    NetRequest r;
    r.kind = NetRequest::Kind::Destroy;
    r.object.id = id;
    backend_->Send(r);
}

void NetworkClient::SendPose(const NetPose& pose) {
    if (!InRoom()) return;
    NetRequest r;
    r.kind = NetRequest::Kind::Pose;
    r.pose = pose;
    backend_->Send(r);
}

void NetworkClient::LoadScene(const std::string& scene) {
    if (!InRoom() || !IsRoomScene(scene)) return;
    scene_ = scene;
    if (!IsMasterClient()) return;
    // Filled field by field: g++ 12 warns of an uninitialised string in the designated form.
    NetRequest r;
    r.kind = NetRequest::Kind::LoadScene;
    r.scene = scene;
    backend_->Send(r);
}

void NetworkClient::ClearRoom() {
    roomName_.clear();
    scene_.clear();
    // Actor and master are now both 0 and thus equal, which is why IsMasterClient asks InRoom
    // first.
    actor_ = master_ = maxPlayers_ = 0;
    players_.clear();
    objects_.clear();
}

const std::vector<NetEvent>& NetworkClient::Poll() {
    raw_.clear();
    events_.clear();
    backend_->Poll(raw_);
    for (auto& e : raw_) {
        // What a peer sent is checked again here: a server of another build may let it through.
        if (e.kind == NetEvent::Kind::Pose) {
            if (!Finite(e.pose.position) || !Finite(e.pose.rotation) || !Finite(e.pose.velocity)) continue;
            e.pose.rotation = Unit(e.pose.rotation);
        }
        if (e.kind == NetEvent::Kind::Spawned) {
            if (!Finite(e.object.position) || !Finite(e.object.rotation) || !Acceptable(e.object)) continue;
            e.object.rotation = Unit(e.object.rotation);
        }
        // A master sends the room only to the room scenes; any other is not followed.
        if (e.kind == NetEvent::Kind::LoadScene && !IsRoomScene(e.text)) continue;
        if (e.kind == NetEvent::Kind::Joined && !IsRoomScene(e.welcome.scene)) e.welcome.scene.clear();
        // Room news from a room this client has left since is of no interest.
        bool roomNews = e.kind != NetEvent::Kind::Connected && e.kind != NetEvent::Kind::ConnectFailed &&
                        e.kind != NetEvent::Kind::Disconnected && e.kind != NetEvent::Kind::Lobby &&
                        e.kind != NetEvent::Kind::Joined && e.kind != NetEvent::Kind::JoinFailed &&
                        e.kind != NetEvent::Kind::Left;
        if (roomNews && state_ != State::InRoom) continue;
        Apply(e);
        events_.push_back(std::move(e));
    }
    return events_;
}

void NetworkClient::Apply(NetEvent& e) {
    using K = NetEvent::Kind;
    switch (e.kind) {
        case K::Connected:
            if (state_ == State::Connecting) state_ = State::Connected;
            break;
        case K::ConnectFailed:
        case K::Disconnected:
            ClearRoom();
            rooms_.clear();
            counts_ = {};
            state_ = State::Disconnected;
            break;
        case K::Joined: {
            RoomWelcome& w = e.welcome;
            state_ = State::InRoom;
            roomName_ = w.roomName;
            actor_ = w.actor;
            master_ = w.master;
            maxPlayers_ = w.maxPlayers;
            scene_ = w.scene;
            players_ = w.players;
            objects_.clear();
            std::erase_if(w.objects, [](const NetObject& o) { return !Acceptable(o); });
            for (auto& o : w.objects) objects_[o.id] = o;
            nextObject_ = 0;
            break;
        }
        case K::JoinFailed:
            if (state_ == State::Joining) state_ = State::Connected;
            break;
        case K::Left:
            // Also when the room let this client go without being asked (a lost connection).
            if (state_ == State::InRoom || state_ == State::Joining) {
                ClearRoom();
                state_ = State::Connected;
            }
            break;
        case K::PlayerEntered:
            players_.push_back(e.player);
            break;
        case K::PlayerLeft:
            std::erase_if(players_, [&](const NetPlayer& p) { return p.actor == e.player.actor; });
            break;
        case K::MasterChanged:
            master_ = e.player.actor;
            break;
        case K::Spawned:
            objects_[e.object.id] = e.object;
            break;
        case K::Destroyed:
            objects_.erase(e.object.id);
            break;
        case K::Pose:
            if (auto it = objects_.find(e.pose.id); it != objects_.end()) {
                it->second.position = e.pose.position;
                it->second.rotation = e.pose.rotation;
            }
            break;
        case K::LoadScene:
            scene_ = e.text;
            break;
        case K::Lobby:
            rooms_ = e.rooms;
            counts_ = e.counts;
            break;
    }
}

}  // namespace cd
