#include "platform/network/room_rules.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/core/app_static.h"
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

namespace {

// Shows nothing but changes how the text around it looks: zero-width characters and the
// bidirectional controls, which make a name read as another or reverse what follows it.
bool IsInvisible(char32_t cp) {
    return cp == 0x061c || cp == 0x180e || (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x202a && cp <= 0x202e) ||
           (cp >= 0x2060 && cp <= 0x2069) || cp == 0xfeff;
}

// The code points kept, at most `max`.
std::vector<char32_t> CleanText(const std::string& name, size_t max) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < name.size() && out.size() < max;) {
        char32_t cp = 0;
        size_t n = DecodeUtf8(name, i, cp);
        if (n == 0) {  // not UTF-8: dropped like a control character
            ++i;
            continue;
        }
        i += n;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029 || IsInvisible(cp)) continue;
        out.push_back(cp);
    }
    return out;
}

std::string Utf8Of(std::span<const char32_t> cps) {
    std::string out;
    for (char32_t cp : cps) AppendUtf8(out, cp);
    return out;
}

// The spaces that the server's trim takes from a room name's ends (what cleaning leaves of them).
bool IsSpace(char32_t cp) {
    return cp == 0x20 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x202f || cp == 0x205f ||
           cp == 0x3000;
}

}  // namespace

std::string CleanNickName(const std::string& name) { return Utf8Of(CleanText(name, kMaxNickName)); }

std::string CleanRoomName(const std::string& name) {
    std::vector<char32_t> cps = CleanText(name, kMaxRoomName);
    auto first = std::find_if_not(cps.begin(), cps.end(), IsSpace);
    auto last = std::find_if_not(cps.rbegin(), std::make_reverse_iterator(first), IsSpace).base();
    return Utf8Of(std::span<const char32_t>(first, last));
}

namespace {

struct RoomKinds {
    std::vector<std::string> scenes, roomOnly;
};

RoomKinds& Kinds() {
    static AppStatic<RoomKinds> kinds;
    return *kinds;
}

}  // namespace

void SetRoomKinds(std::vector<std::string> scenes, std::vector<std::string> roomOnlyTemplates) {
    Kinds() = {std::move(scenes), std::move(roomOnlyTemplates)};
}

bool IsRoomScene(const std::string& scene) {
    const auto& scenes = Kinds().scenes;
    return IsSafeResourcePath(scene) && (scenes.empty() || std::ranges::find(scenes, scene) != scenes.end());
}

bool IsRoomOnlyTemplate(const std::string& path) {
    return std::ranges::find(Kinds().roomOnly, path) != Kinds().roomOnly.end();
}

NetPlayer RoomRules::Join(std::string name) {
    int actor = 1;
    while (std::any_of(players_.begin(), players_.end(), [&](auto& p) { return p.actor == actor; })) ++actor;
    NetPlayer p{actor, std::move(name)};
    players_.push_back(p);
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
            if (!MayControl(actor, o) || (!roomObject && IsRoomOnlyTemplate(o.path))) return std::nullopt;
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
            it->second.position = r.pose.position;
            it->second.rotation = r.pose.rotation;
            return NetEvent{.kind = NetEvent::Kind::Pose, .pose = r.pose};
        }
        case NetRequest::Kind::LoadScene:
            if (actor != master_ || !IsRoomScene(r.scene)) return std::nullopt;
            scene_ = r.scene;
            return NetEvent{.kind = NetEvent::Kind::LoadScene, .text = r.scene};
    }
    return std::nullopt;
}

}  // namespace cd
