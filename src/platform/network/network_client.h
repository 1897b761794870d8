#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/network/network_backend.h"

namespace cd {

// One client of the rooms over a backend: requests, and the state its events build (connected,
// in a room, this client's actor, the master, the players, the room's objects). Poll once a
// frame; the events it returns have already been applied to the state.
class NetworkClient {
public:
    enum class State { Disconnected, Connecting, Connected, Joining, InRoom };

    explicit NetworkClient(std::unique_ptr<NetworkBackend> backend);
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    void Connect();
    void Disconnect();
    void SetNickName(std::string name);
    const std::string& nickName() const { return nickName_; }

    void CreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRoom(const std::string& name);
    void JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRandomRoom();
    void LeaveRoom();

    // The id of the new object (from this client's block), or 0 outside a room. A room object is
    // owned by the room; only the master may place one (the room drops it otherwise).
    int Spawn(const std::string& path, const glm::vec3& position, const glm::quat& rotation, bool roomObject);
    void Destroy(int id);
    void SendPose(const NetPose& pose);
    void LoadScene(const std::string& scene);

    const std::vector<NetEvent>& Poll();

    State state() const { return state_; }
    // In the lobby or in a room, with nothing pending.
    bool IsConnectedAndReady() const { return state_ == State::Connected || state_ == State::InRoom; }
    bool InRoom() const { return state_ == State::InRoom; }
    int actor() const { return actor_; }
    int master() const { return master_; }
    bool IsMasterClient() const { return InRoom() && actor_ == master_; }
    const std::string& roomName() const { return roomName_; }
    const std::string& roomScene() const { return scene_; }
    int maxPlayers() const { return InRoom() ? maxPlayers_ : 0; }
    const std::vector<NetPlayer>& players() const { return players_; }
    int PlayerCount() const { return InRoom() ? static_cast<int>(players_.size()) : 0; }
    const std::map<int, NetObject>& objects() const { return objects_; }
    bool Controls(const NetObject& o) const { return o.owner == kRoomOwner ? IsMasterClient() : o.owner == actor_; }

    // The lobby as last listed: the rooms one can join, and the counters of every room (full and
    // private ones too) and the players in them.
    const std::vector<RoomListing>& rooms() const { return rooms_; }
    int CountOfRooms() const { return counts_.rooms; }
    int CountOfPlayers() const { return counts_.players; }

    NetworkBackend& backend() { return *backend_; }

private:
    void Apply(NetEvent& e);
    void ClearRoom();

    std::unique_ptr<NetworkBackend> backend_;
    State state_ = State::Disconnected;
    std::string nickName_;
    std::string roomName_;
    std::string scene_;
    int actor_ = 0;
    int master_ = 0;
    int maxPlayers_ = 0;
    int nextObject_ = 0;
    std::vector<NetPlayer> players_;
    std::map<int, NetObject> objects_;
    std::vector<RoomListing> rooms_;
    LobbyCounts counts_;
    std::vector<NetEvent> raw_, events_;
};

}  // namespace cd
