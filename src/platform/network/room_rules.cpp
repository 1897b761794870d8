/*
 * Decides what may happen in an in-process room and keeps the state that follows: members,
 * networked objects, the scene and the master. A request goes through Check, which changes the
 * state and returns the event to relay, or leaves the state alone and returns nothing. Join and
 * Leave change the membership, and Welcome copies the result for a newcomer. Nothing is sent from
 * here, so the caller has to deliver the returned events. Two text filters for paths and nicknames
 * stand beside the rules.
 */
#include "platform/network/room_rules.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace cd {

// The loop runs one step past the end so that the last part is closed like the others. For "a/b"
// the slash at 1 moves partStart to 2, and the end at 3 finds the part "b" not empty. A dot is not
// in the allowed set, which is what rules out "..".
bool IsSafeResourcePath(const std::string& path) {
    if (path.empty() || path.size() > 64) return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (i == partStart) return false;  // an empty part: "", "/a", "a//b", "a/"
            partStart = i + 1;
            continue;
        }
        char c = path[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string CleanNickName(const std::string& name) {
    std::string out;
    size_t kept = 0;
    // Only kept characters count towards the limit, so dropped ones use up none of it. The limit
    // is in code points: 24 of them can take up to 96 bytes.
    for (size_t i = 0; i < name.size() && kept < kMaxNickName;) {
        char32_t cp = 0;
        size_t n = DecodeUtf8(name, i, cp);
        if (n == 0) {  // not UTF-8: dropped like a control character
            ++i;
            continue;
        }
        i += n;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029) continue;
        AppendUtf8(out, cp);
        ++kept;
    }
    return out;
}

NetPlayer RoomRules::Join(std::string name) {
    NetPlayer p{nextActor_++, std::move(name)};
    players_.push_back(p);
    // Master 0 means that nobody holds the role, since actor numbers start at 1. Leave sets it
    // back to 0 when the room empties, so the next member to join takes it.
    if (master_ == 0) master_ = p.actor;
    return p;
}

// A snapshot by value. The newcomer is among the players only if Join ran first.
RoomWelcome RoomRules::Welcome(const std::string& roomName, int actor, int maxPlayers) const {
    RoomWelcome w;
    w.roomName = roomName;
    w.actor = actor;
    w.master = master_;
    w.maxPlayers = maxPlayers;
    w.scene = scene_;
    w.players = players_;
    for (auto& [id, o] : objects_) w.objects.push_back(o);
    return w;
}

std::vector<NetEvent> RoomRules::Leave(int actor) {
    std::vector<NetEvent> out;
    auto it = std::find_if(players_.begin(), players_.end(), [&](auto& p) { return p.actor == actor; });
    if (it == players_.end()) return out;
    // Copied before the erase, because the PlayerLeft event still needs the name.
    NetPlayer gone = *it;
    players_.erase(it);
    for (auto o = objects_.begin(); o != objects_.end();) {
        // Room objects have owner 0, which no member has, so they outlive the member who spawned
        // them.
        if (o->second.owner == actor) {
            out.push_back({.kind = NetEvent::Kind::Destroyed, .object = {.id = o->first}});
            o = objects_.erase(o);
        } else {
            ++o;
        }
    }
    out.push_back({.kind = NetEvent::Kind::PlayerLeft, .player = gone});
    if (master_ == actor) {
        // The front is the oldest member because Join appends. With players 1, 2 and 3, when 1
        // leaves, 2 becomes master.
        master_ = players_.empty() ? 0 : players_.front().actor;
        if (master_) out.push_back({.kind = NetEvent::Kind::MasterChanged, .player = players_.front()});
    }
    return out;
}

bool RoomRules::MayControl(int actor, const NetObject& object) const {
    return object.owner == kRoomOwner ? actor == master_ : object.owner == actor;
}

std::optional<NetEvent> RoomRules::Check(int actor, const NetRequest& r) {
    switch (r.kind) {
        case NetRequest::Kind::Spawn: {
            const NetObject& o = r.object;
            bool roomObject = o.owner == kRoomOwner;
            if (!MayControl(actor, o)) return std::nullopt;
            // The id must lie in the sender's own block, even for a room object. Actor 2 may use
            // 200001, but not 200000 (remainder 0) or 300001 (block 3), nor an id still in use.
            if (o.id / kIdsPerActor != actor || o.id % kIdsPerActor == 0 || objects_.count(o.id)) return std::nullopt;
            if (!IsSafeResourcePath(o.path)) return std::nullopt;
            size_t same =
                std::count_if(objects_.begin(), objects_.end(), [&](auto& kv) { return kv.second.owner == o.owner; });
            if (same >= (roomObject ? kMaxRoomObjects : kMaxOwnedObjects)) return std::nullopt;
            objects_[o.id] = o;
            return NetEvent{.kind = NetEvent::Kind::Spawned, .object = o};
        }
        case NetRequest::Kind::Destroy: {
            auto it = objects_.find(r.object.id);
            if (it == objects_.end() || !MayControl(actor, it->second)) return std::nullopt;
            objects_.erase(it);
            return NetEvent{.kind = NetEvent::Kind::Destroyed, .object = {.id = r.object.id}};
        }
        case NetRequest::Kind::Pose: {
            auto it = objects_.find(r.pose.id);
            if (it == objects_.end() || !MayControl(actor, it->second)) return std::nullopt;
            // Stored so that a later Welcome shows the object where it is now. The velocity is
            // relayed but not kept.
            it->second.position = r.pose.position;
            it->second.rotation = r.pose.rotation;
            return NetEvent{.kind = NetEvent::Kind::Pose, .pose = r.pose};
        }
        case NetRequest::Kind::LoadScene:
            if (actor != master_ || !IsSafeResourcePath(r.scene)) return std::nullopt;
            scene_ = r.scene;
            return NetEvent{.kind = NetEvent::Kind::LoadScene, .text = r.scene};
    }
    return std::nullopt;
}

}  // namespace cd
