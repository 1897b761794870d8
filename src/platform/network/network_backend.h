#pragma once

#include <string>
#include <vector>

#include "platform/network/room_types.h"

namespace cd {

// One client's connection to rooms: the in-process rooms or a room server. Requests return at
// once; what they lead to arrives as events from Poll, which the caller runs once a frame on the
// main thread. Nothing here blocks.
class NetworkBackend {
public:
    enum class JoinMode { Create, Join, JoinOrCreate, JoinRandom };

    virtual ~NetworkBackend() = default;

    // Reaches the lobby; Connected or ConnectFailed follows, then Lobby listings while connected.
    virtual void Connect() = 0;
    // Leaves any room and the lobby; Disconnected follows.
    virtual void Disconnect() = 0;
    // The nickname sent with the next room entry.
    virtual void SetNickName(const std::string& name) = 0;
    // Joined or JoinFailed follows. The name is ignored by JoinRandom.
    virtual void EnterRoom(JoinMode mode, const std::string& name, const RoomOptions& options) = 0;
    // Left follows.
    virtual void LeaveRoom() = 0;
    // Only while in a room; the room checks it and relays it (or drops it).
    virtual void Send(const NetRequest& request) = 0;
    virtual void Poll(std::vector<NetEvent>& events) = 0;
};

}  // namespace cd
