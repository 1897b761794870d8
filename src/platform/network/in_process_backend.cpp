/*
 * Connects clients inside one process through a shared hub of rooms. A call on a client changes
 * the hub at once and appends the resulting events to the inboxes of the clients concerned; Poll
 * then hands a client its own inbox. Rooms hold plain pointers to their members, so a client has
 * to leave before it goes away. Nothing here locks, so all clients belong on one thread.
 */
#include "platform/network/in_process_backend.h"

#include <algorithm>
#include <map>

#include "platform/core/app_static.h"
#include "platform/network/room_rules.h"

namespace cd {

// Sole writer of a client's room_ and actor_, which it sets on entry and resets on leaving; the
// backend only reads room_ to know whether it is in a room.
class InProcessHub {
public:
    struct Room {
        std::string name;
        RoomOptions options;
        RoomRules rules;  // knows the players
        std::vector<InProcessBackend*> members;
    };

    static std::shared_ptr<InProcessHub> Current() {
        static AppStatic<std::shared_ptr<InProcessHub>> hub;
        if (!*hub) hub = std::make_shared<InProcessHub>();
        return *hub;
    }

    // Counts hidden, closed and full rooms too, so a hidden room of 4 adds 1 room and 4 players
    // here and nothing to Listing.
    LobbyCounts Counts() const {
        LobbyCounts c{static_cast<int>(rooms_.size()), 0};
        for (auto& [name, room] : rooms_) c.players += static_cast<int>(room.members.size());
        return c;
    }

    std::vector<RoomListing> Listing() const {
        std::vector<RoomListing> out;
        for (auto& [name, room] : rooms_)
            if (room.options.isVisible && Joinable(room))
                out.push_back({name, static_cast<int>(room.members.size()), room.options.maxPlayers});
        return out;
    }

    // Every refusal arrives as a JoinFailed event in the caller's inbox and leaves its room_
    // empty.
    void Enter(InProcessBackend& c, NetworkBackend::JoinMode mode, const std::string& asked, RoomOptions options) {
        using Mode = NetworkBackend::JoinMode;
        // Found by the name it shows, as on the room server.
        const std::string name = CleanRoomName(asked);
        Room* room = nullptr;
        auto failed = [&](std::string why) { c.inbox_.push_back({.kind = NetEvent::Kind::JoinFailed, .text = why}); };
        if (mode == Mode::JoinRandom) {
            // The map is sorted, so this takes the first visible, joinable room by name.
            for (auto& [n, r] : rooms_)
                if (r.options.isVisible && Joinable(r)) {
                    room = &r;
                    break;
                }
            if (!room) return failed("there is no open room to join");
        } else {
            // With no such room, Create and JoinOrCreate go on with a null room, which is made
            // below.
            auto it = rooms_.find(name);
            if (it != rooms_.end()) {
                if (mode == Mode::Create) return failed("a room named '" + name + "' exists already");
                room = &it->second;
            } else if (mode == Mode::Join) {
                return failed("there is no room named '" + name + "'");
            }
        }
        if (!room) {
            if (name.empty()) return failed("a room needs a name");
            // A request for 0 players becomes 1, so the creator itself fits.
            options.maxPlayers = std::clamp(options.maxPlayers, 1, kMaxPlayersPerRoom);
            room = &rooms_[name];
            room->name = name;
            room->options = options;
        }
        if (!room->options.isOpen) return failed("the room '" + room->name + "' is closed");
        if (static_cast<int>(room->members.size()) >= room->options.maxPlayers)
            return failed("the room '" + room->name + "' is full");

        NetPlayer player = room->rules.Join(CleanNickName(c.nickName_));
        room->members.push_back(&c);
        c.room_ = room->name;
        c.actor_ = player.actor;
        NetEvent joined{.kind = NetEvent::Kind::Joined};
        joined.welcome = room->rules.Welcome(room->name, player.actor, room->options.maxPlayers);
        c.inbox_.push_back(std::move(joined));
        // The newcomer has the welcome instead, from which NetworkClient takes its whole player
        // list.
        for (InProcessBackend* m : room->members)
            if (m != &c) m->inbox_.push_back({.kind = NetEvent::Kind::PlayerEntered, .player = player});
    }

    void Leave(InProcessBackend& c) {
        auto it = rooms_.find(c.room_);
        // Cleared before the check, so the client counts as outside even when the room is not
        // found; no Left event follows then.
        c.room_.clear();
        if (it == rooms_.end()) return;
        Room& room = it->second;
        // Removed before the rules' events are handed round, so the leaver gets only Left. Its
        // actor_ is reset only after the rules have used it.
        std::erase(room.members, &c);
        std::vector<NetEvent> out = room.rules.Leave(c.actor_);
        c.actor_ = 0;
        if (room.members.empty()) {
            // The room's rules go with it, and `room` must not be used after this.
            rooms_.erase(it);
        } else {
            for (InProcessBackend* m : room.members) m->inbox_.insert(m->inbox_.end(), out.begin(), out.end());
        }
        c.inbox_.push_back({.kind = NetEvent::Kind::Left});
    }

    void Send(InProcessBackend& c, const NetRequest& request) {
        auto it = rooms_.find(c.room_);
        if (it == rooms_.end()) return;
        Room& room = it->second;
        std::optional<NetEvent> relayed = room.rules.Check(c.actor_, request);
        if (!relayed) {
            ++dropped_;
            return;
        }
        // A pose goes to the others; what changes the room goes to everybody, its sender too, so
        // every client sees the room's changes in one order.
        bool toSender = relayed->kind != NetEvent::Kind::Pose;
        // Of three members, two receive a pose and three a spawn; NetworkClient adds its own new
        // object only when that event comes back.
        for (InProcessBackend* m : room.members)
            if (toSender || m != &c) m->inbox_.push_back(*relayed);
    }

    int dropped() const { return dropped_; }

private:
    // Ignores visibility, which callers test themselves.
    static bool Joinable(const Room& r) {
        return r.options.isOpen && static_cast<int>(r.members.size()) < r.options.maxPlayers;
    }

    std::map<std::string, Room> rooms_;
    int dropped_ = 0;
};

InProcessBackend::InProcessBackend() : hub_(InProcessHub::Current()) {}

// Without this the room would keep a dangling pointer in its members.
InProcessBackend::~InProcessBackend() {
    if (!room_.empty()) hub_->Leave(*this);
}

void InProcessBackend::Connect() {
    if (connected_) return;
    connected_ = true;
    // Makes the next Poll send a Lobby event even if the listing is the same as before the
    // reconnect.
    listingSent_ = false;
    inbox_.push_back({.kind = NetEvent::Kind::Connected});
}

void InProcessBackend::Disconnect() {
    // Leaving first puts Left ahead of Disconnected in the inbox.
    if (!room_.empty()) hub_->Leave(*this);
    if (!connected_) return;
    connected_ = false;
    inbox_.push_back({.kind = NetEvent::Kind::Disconnected});
}

void InProcessBackend::EnterRoom(JoinMode mode, const std::string& name, const RoomOptions& options) {
    if (!connected_) {
        inbox_.push_back({.kind = NetEvent::Kind::JoinFailed, .text = "not connected"});
        return;
    }
    // A client is in one room at a time; the old one is left even if the new entry then fails.
    if (!room_.empty()) hub_->Leave(*this);
    hub_->Enter(*this, mode, name, options);
}

void InProcessBackend::LeaveRoom() {
    if (!room_.empty()) hub_->Leave(*this);
}

void InProcessBackend::Send(const NetRequest& request) {
    if (!room_.empty()) hub_->Send(*this, request);
}

void InProcessBackend::Poll(std::vector<NetEvent>& events) {
    if (connected_) {
        auto listing = hub_->Listing();
        LobbyCounts counts = hub_->Counts();
        // Compared at each Poll, so several changes between two polls give one Lobby event, placed
        // after the events already waiting.
        if (!listingSent_ || listing != lastListing_ || counts != lastCounts_) {
            inbox_.push_back({.kind = NetEvent::Kind::Lobby, .rooms = listing, .counts = counts});
            lastListing_ = std::move(listing);
            lastCounts_ = counts;
            listingSent_ = true;
        }
    }
    // Appends to the caller's vector without clearing it.
    for (auto& e : inbox_) events.push_back(std::move(e));
    inbox_.clear();
}

int InProcessBackend::DroppedRequests() { return InProcessHub::Current()->dropped(); }

}  // namespace cd
