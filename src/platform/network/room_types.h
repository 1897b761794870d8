#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace cd {

// What rooms are made of, the same for every backend. Players are known by their actor number:
// the lowest one no member holds, given on entry (so numbers are reused and stay at most the
// room's size); 0 owns the room's objects.
constexpr int kRoomOwner = 0;
// Every actor allocates the ids of its objects from its own block: id = actor * kIdsPerActor + n,
// n from 1 to kIdsPerActor - 1, going round past the end to the ids not in use.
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

// The lobby's counters: every room and every player in one, full and private rooms too.
struct LobbyCounts {
    int rooms = 0;
    int players = 0;

    bool operator==(const LobbyCounts&) const = default;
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
        Lobby,          // rooms: the rooms listed now; counts: the lobby's counters
    };
    Kind kind = Kind::Lobby;
    std::string text{};
    RoomWelcome welcome{};
    NetPlayer player{};
    NetObject object{};
    NetPose pose{};
    std::vector<RoomListing> rooms{};
    LobbyCounts counts{};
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
// A nickname as rooms keep it: control characters and invisible ones (zero-width, direction
// controls) dropped, at most kMaxNickName code points.
constexpr size_t kMaxNickName = 24;
std::string CleanNickName(const std::string& name);
// A room's name as rooms are shown and found by: cleaned as a nickname, at most kMaxRoomName code
// points, without spaces at either end.
constexpr size_t kMaxRoomName = 32;
std::string CleanRoomName(const std::string& name);

// What the game allows in its rooms, for this client's checks and the in-process rooms (the
// room server keeps the same lists in server/rules.js): the scenes a master may send the room
// to (none named: any resource path), and the templates only the room owns, placed by the
// master alone (a player's own copy of the bonus money would be a second one).
void SetRoomKinds(std::vector<std::string> scenes, std::vector<std::string> roomOnlyTemplates);
bool IsRoomScene(const std::string& scene);
bool IsRoomOnlyTemplate(const std::string& path);

}  // namespace cd
