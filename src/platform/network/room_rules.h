#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/network/room_types.h"

namespace cd {

// The rules of one room, for the in-process rooms; the room server keeps the same rules.
class RoomRules {
public:
    // Objects one player may own at once, and room objects at once.
    static constexpr size_t kMaxOwnedObjects = 16;
    static constexpr size_t kMaxRoomObjects = 32;

    // A new member with the lowest actor number free; the first one is the master.
    NetPlayer Join(std::string name);
    RoomWelcome Welcome(const std::string& roomName, int actor, int maxPlayers) const;
    // Removes a member and what it owns. The events tell the others: the objects destroyed, the
    // player gone and, when the master left, the new master (the oldest member left).
    std::vector<NetEvent> Leave(int actor);
    // What the room relays for a member's request, or nothing when the rules refuse it.
    std::optional<NetEvent> Check(int actor, const NetRequest& request);

    int master() const { return master_; }
    const std::map<int, NetObject>& objects() const { return objects_; }

private:
    bool MayControl(int actor, const NetObject& object) const;

    int master_ = 0;
    std::string scene_;
    std::vector<NetPlayer> players_;  // in joining order
    std::map<int, NetObject> objects_;
};

}  // namespace cd
