#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/network/network_backend.h"

namespace cd {

class InProcessHub;

// Rooms kept inside this process, shared by every InProcessBackend of the application run: the
// player's own client and any number of other clients (tests, benchmarks, trying online play
// without a server). The rooms follow the same rules as the room server: a master client (the
// oldest member, handed on when it leaves), owned objects removed with their owner, room objects
// that outlive their creator, the current objects sent to a late joiner, and every request
// checked (only the owner moves or destroys an object, only the master places room objects or
// loads a scene). What a client sends reaches the others at their next Poll.
class InProcessBackend : public NetworkBackend {
public:
    InProcessBackend();
    ~InProcessBackend() override;

    void Connect() override;
    void Disconnect() override;
    void SetNickName(const std::string& name) override { nickName_ = name; }
    void EnterRoom(JoinMode mode, const std::string& name, const RoomOptions& options) override;
    void LeaveRoom() override;
    void Send(const NetRequest& request) override;
    void Poll(std::vector<NetEvent>& events) override;

    // Requests of all clients that the rooms refused, since the run started.
    static int DroppedRequests();

private:
    friend class InProcessHub;

    std::shared_ptr<InProcessHub> hub_;
    std::string nickName_;
    bool connected_ = false;
    std::string room_;  // the room this client is in, "" when none
    int actor_ = 0;
    std::vector<NetEvent> inbox_;
    std::vector<RoomListing> lastListing_;
    LobbyCounts lastCounts_;
    bool listingSent_ = false;
};

}  // namespace cd
