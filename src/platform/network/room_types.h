#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace cd {

// What rooms are made of, the same for every backend. Players are known by their actor number,
// given by the room in joining order and never reused in that room; 0 owns the room's objects.
constexpr int kRoomOwner = 0;
// Every actor allocates the ids of its objects from its own block: id = actor * kIdsPerActor + n.
constexpr int kIdsPerActor = 100000;
// The most players a room of this game holds, whatever a client asks for.
constexpr int kMaxPlayersPerRoom = 4;

struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    int maxPlayers = kMaxPlayersPerRoom;
};

struct NetPlayer {
    int actor = 0;
    std::string name{};
};

// A networked object as the room knows it: the template it was made from and where it was made.
struct NetObject {
    int id = 0;
    std::string path{};
    int owner = kRoomOwner;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct NetPose {
    int id = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
};

// A room as the lobby lists it.
struct RoomListing {
    std::string name;
    int players = 0;
    int maxPlayers = 0;

    bool operator==(const RoomListing&) const = default;
};

// The state a client gets on entering a room.
struct RoomWelcome {
    std::string roomName;
    int actor = 0;
    int master = 0;
    int maxPlayers = kMaxPlayersPerRoom;
    std::string scene;  // the scene the room plays in; empty until the master loads one
    std::vector<NetPlayer> players;
    std::vector<NetObject> objects;
};

// Everything a backend reports, in the order it happened.
struct NetEvent {
    enum class Kind {
        Connected,      // to the lobby: rooms can be listed, created and joined
        ConnectFailed,  // text: why
        Disconnected,   // text: why; empty when asked for
        Joined,         // welcome
        JoinFailed,     // text: why (no such room, full, closed, unreachable)
        Left,           // this client left the room
        PlayerEntered,  // player
        PlayerLeft,     // player
        MasterChanged,  // player: the new master
        Spawned,        // object
        Destroyed,      // object.id
        Pose,           // pose
        LoadScene,      // text: the scene
        Lobby,          // rooms: the rooms listed now
    };
    Kind kind = Kind::Lobby;
    std::string text{};
    RoomWelcome welcome{};
    NetPlayer player{};
    NetObject object{};
    NetPose pose{};
    std::vector<RoomListing> rooms{};
};

// What a client asks of its room once in it.
struct NetRequest {
    enum class Kind { Spawn, Destroy, Pose, LoadScene };
    Kind kind = Kind::Pose;
    NetObject object{};  // Spawn (owner kRoomOwner: a room object), Destroy (id)
    NetPose pose{};
    std::string scene{};
};

// A resource path that every peer may be asked to instantiate: names, digits and '_', in parts
// joined by '/', never empty, never "..", at most 64 characters. Peers send it; nobody trusts it.
bool IsSafeResourcePath(const std::string& path);
// A nickname as rooms keep it: control characters dropped, at most kMaxNickName code points.
constexpr size_t kMaxNickName = 24;
std::string CleanNickName(const std::string& name);

}  // namespace cd
