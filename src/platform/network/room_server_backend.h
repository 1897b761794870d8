#pragma once

#include <memory>
#include <string>

#include "platform/network/network_backend.h"

namespace cd {

class RoomServerConnection;

// The room server (server/ in this repository): matchmaking over HTTP (libcurl), the room over a
// WebSocket, messages in MessagePack. Everything is polled; a request never blocks a frame.
// The URL is "ws://host:port" (or wss://); its HTTP twin serves the matchmaking.
class RoomServerBackend : public NetworkBackend {
public:
    // The room type the server defines for this game.
    static constexpr const char* kRoomType = "city";

    explicit RoomServerBackend(std::string url);
    ~RoomServerBackend() override;

    void Connect() override;
    void Disconnect() override;
    void SetNickName(const std::string& name) override;
    void EnterRoom(JoinMode mode, const std::string& name, const RoomOptions& options) override;
    void LeaveRoom() override;
    void Send(const NetRequest& request) override;
    void Poll(std::vector<NetEvent>& events) override;

private:
    std::unique_ptr<RoomServerConnection> impl_;
};

}  // namespace cd
