#pragma once

#include <string>

#include "platform/core/event.h"
#include "platform/network/network_client.h"

namespace cd {

class GameObject;
class NetworkView;

// The game's networking service: this device's client of the rooms, and the networked objects
// of the loaded scene. Without a server address it uses the in-process rooms. It polls once a
// frame (the engine's Poll slot) and raises its events from there, on the main thread.
//
// Networked objects are made from object templates by resource path. Every client makes its own
// copy; the copy carries a NetworkView that says who controls it. A copy of an object of the room
// is made only while the room's scene is the active scene, and again after it was loaded anew.
class Network {
public:
    // The backend for the next connection: a room server ("ws://host:port") or, with "", the
    // in-process rooms. Disconnects a client of another backend.
    static void UseServer(std::string url);
    static const std::string& serverUrl();

    // Copies of other players' objects are made only from templates under this folder
    // ("Online/"): a peer names the template, and a peer is not trusted. Empty: any template.
    static void SetTemplateFolder(std::string folder);

    static bool IsConnectedAndReady();
    static bool IsMasterClient();
    static bool InRoom();
    static int PlayerCount();
    static int MaxPlayers();
    static const std::string& RoomName();
    // The lobby: players in listed rooms and the listed rooms, as last heard.
    static int CountOfPlayers();
    static int CountOfRooms();

    static void ConnectUsingSettings();
    static void Disconnect();
    static void SetNickName(std::string name);
    static const std::string& NickName();

    static void CreateRoom(const std::string& name, const RoomOptions& options);
    static void JoinRoom(const std::string& name);
    static void JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
    static void JoinRandomRoom();
    static void LeaveRoom();

    // Loads the scene here and, on the master client, for everybody in the room.
    static void LoadLevel(const std::string& scene);

    // A networked object owned by this client, or by the room (master client only). Null, logged,
    // outside a room, for a room object asked by another client, or when the template fails.
    static GameObject* Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation);
    static GameObject* InstantiateRoomObject(const std::string& path, const glm::vec3& position,
                                             const glm::quat& rotation);
    // Destroys a networked object that this client controls, here and for everybody.
    static void Destroy(GameObject* object);
    // Sends the pose of an object this client controls to the others.
    static void SendPose(const NetPose& pose);

    static NetworkClient& Client();
    // Leaves the room and drops the connection now, for the end of a run.
    static void Shutdown();

    static inline StaticEvent<> OnConnectedToMaster;
    static inline StaticEvent<const std::string&> OnConnectFailed;
    static inline StaticEvent<const std::string&> OnDisconnected;
    static inline StaticEvent<> OnJoinedRoom;
    static inline StaticEvent<const std::string&> OnJoinRoomFailed;
    static inline StaticEvent<> OnLeftRoom;
    static inline StaticEvent<const NetPlayer&> OnPlayerEnteredRoom;
    static inline StaticEvent<const NetPlayer&> OnPlayerLeftRoom;
    static inline StaticEvent<const NetPlayer&> OnMasterClientSwitched;

    // Engine plumbing: a view going away.
    static void ViewDestroyed(NetworkView& view);
};

}  // namespace cd
