/*
 * Translates between the room's requests and events and the byte frames of a room server. A frame
 * starts with one code byte; room data follows it with two msgpack values, the type name and a map
 * with short keys. EncodeRequest writes that map and wraps it with Frame, while DecodeServerFrame
 * splits an incoming frame and lets EventOf fill the event from it. A required key that is missing
 * or of the wrong type ends in Bad, which throws std::runtime_error, so the caller must be ready
 * to catch it.
 */
#include "platform/network/room_messages.h"

#include <msgpack.hpp>
#include <stdexcept>

namespace cd::wire {
namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackVec(Packer& p, const glm::vec3& v) {
    p.pack_array(3);
    p.pack_float(v.x);
    p.pack_float(v.y);
    p.pack_float(v.z);
}

void PackQuat(Packer& p, const glm::quat& q) {
    // Order on the wire is x, y, z, w, and QuatAt relies on it.
    p.pack_array(4);
    p.pack_float(q.x);
    p.pack_float(q.y);
    p.pack_float(q.z);
    p.pack_float(q.w);
}

void PackKey(Packer& p, std::string_view key) {
    // A msgpack string is a length header and then the bytes, so the key needs no terminating
    // zero.
    p.pack_str(static_cast<uint32_t>(key.size()));
    p.pack_str_body(key.data(), static_cast<uint32_t>(key.size()));
}

// For "load" this gives the code byte, a one-byte string header, the four letters and then the
// payload.
std::string Frame(std::string_view type, const msgpack::sbuffer& payload) {
    msgpack::sbuffer head;
    Packer p(head);
    PackKey(p, type);
    std::string out(1, static_cast<char>(kRoomData));
    out.append(head.data(), head.size());
    out.append(payload.data(), payload.size());
    return out;
}

// --- reading ---------------------------------------------------------------------------------

const msgpack::object* Field(const msgpack::object& map, std::string_view key) {
    // Something that is not a map counts as a map without the key, so callers have one case to
    // handle. If a key occurs twice, the first one wins.
    if (map.type != msgpack::type::MAP) return nullptr;
    for (uint32_t i = 0; i < map.via.map.size; ++i) {
        const auto& kv = map.via.map.ptr[i];
        if (kv.key.type == msgpack::type::STR && std::string_view(kv.key.via.str.ptr, kv.key.via.str.size) == key)
            return &kv.val;
    }
    return nullptr;
}

// Marked noreturn so that functions such as Number and EventOf may end in it without returning a
// value.
[[noreturn]] void Bad(std::string_view what) { throw std::runtime_error("bad room message: " + std::string(what)); }

double Number(const msgpack::object& o, std::string_view what) {
    // A sender may pack 3 as an integer and 3.5 as a float, so every number form is accepted. The
    // library keeps both float widths in f64.
    switch (o.type) {
        case msgpack::type::POSITIVE_INTEGER:
            return static_cast<double>(o.via.u64);
        case msgpack::type::NEGATIVE_INTEGER:
            return static_cast<double>(o.via.i64);
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            return o.via.f64;
        default:
            Bad(what);
    }
}

double NumberAt(const msgpack::object& map, std::string_view key) {
    const msgpack::object* f = Field(map, key);
    if (!f) Bad(key);
    return Number(*f, key);
}

int IntAt(const msgpack::object& map, std::string_view key) {
    double d = NumberAt(map, key);
    // The range comes first, because casting a double that does not fit an int is undefined. The
    // last test rejects fractions: 2.5 casts to 2, which differs from 2.5.
    if (d < -2147483648.0 || d > 2147483647.0 || d != static_cast<double>(static_cast<int>(d))) Bad(key);
    return static_cast<int>(d);
}

std::string TextAt(const msgpack::object& map, std::string_view key, bool optional = false) {
    const msgpack::object* f = Field(map, key);
    // Nil counts as missing. An optional text that is present with another type is still an error.
    if (!f || f->type == msgpack::type::NIL) {
        if (optional) return {};
        Bad(key);
    }
    if (f->type != msgpack::type::STR) Bad(key);
    return std::string(f->via.str.ptr, f->via.str.size);
}

template <size_t N>
std::array<float, N> Floats(const msgpack::object& map, std::string_view key) {
    const msgpack::object* f = Field(map, key);
    // The length must match exactly, which also keeps the loop below within the array.
    if (!f || f->type != msgpack::type::ARRAY || f->via.array.size != N) Bad(key);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<float>(Number(f->via.array.ptr[i], key));
    return out;
}

glm::vec3 VecAt(const msgpack::object& map, std::string_view key) {
    auto a = Floats<3>(map, key);
    return {a[0], a[1], a[2]};
}

glm::quat QuatAt(const msgpack::object& map, std::string_view key) {
    auto a = Floats<4>(map, key);
    // glm's constructor takes w first, while w is last on the wire.
    return glm::quat(a[3], a[0], a[1], a[2]);
}

// The name may be absent, so a message that carries just an actor number decodes too.
NetPlayer PlayerOf(const msgpack::object& m) { return {IntAt(m, "a"), TextAt(m, "n", true)}; }

NetObject ObjectOf(const msgpack::object& m) {
    return {IntAt(m, "i"), TextAt(m, "p"), IntAt(m, "o"), VecAt(m, "x"), QuatAt(m, "r")};
}

template <class F>
void EachOf(const msgpack::object& map, std::string_view key, F&& f) {
    const msgpack::object* list = Field(map, key);
    // The list must be there even when it has no entries; an empty array simply calls nothing.
    if (!list || list->type != msgpack::type::ARRAY) Bad(key);
    for (uint32_t i = 0; i < list->via.array.size; ++i) f(list->via.array.ptr[i]);
}

NetEvent EventOf(std::string_view type, const msgpack::object& m) {
    using K = NetEvent::Kind;
    if (type == "welcome") {
        NetEvent e{K::Joined};
        RoomWelcome& w = e.welcome;
        w.roomName = TextAt(m, "room");
        w.actor = IntAt(m, "actor");
        w.master = IntAt(m, "master");
        w.maxPlayers = IntAt(m, "max");
        w.scene = TextAt(m, "scene", true);
        EachOf(m, "players", [&](const msgpack::object& p) { w.players.push_back(PlayerOf(p)); });
        EachOf(m, "objects", [&](const msgpack::object& o) { w.objects.push_back(ObjectOf(o)); });
        return e;
    }
    if (type == "entered") return {.kind = K::PlayerEntered, .player = PlayerOf(m)};
    if (type == "left") return {.kind = K::PlayerLeft, .player = PlayerOf(m)};
    if (type == "master") return {.kind = K::MasterChanged, .player = PlayerOf(m)};
    if (type == "spawned") return {.kind = K::Spawned, .object = ObjectOf(m)};
    // Only the id is filled in, which is all that ending an object needs.
    if (type == "destroyed") return {.kind = K::Destroyed, .object = {.id = IntAt(m, "i")}};
    if (type == "pose") return {.kind = K::Pose, .pose = {IntAt(m, "i"), VecAt(m, "x"), QuatAt(m, "r"), VecAt(m, "v")}};
    if (type == "load") return {.kind = K::LoadScene, .text = TextAt(m, "s")};
    Bad(type);
}

}  // namespace

std::string EncodeRequest(const NetRequest& r) {
    msgpack::sbuffer buf;
    Packer p(buf);
    switch (r.kind) {
        case NetRequest::Kind::Spawn:
            // The count must equal the key and value pairs packed below; a new field has to raise
            // it, or the reader misplaces the end of the map.
            p.pack_map(5);
            PackKey(p, "i");
            p.pack_int(r.object.id);
            PackKey(p, "p");
            p.pack(r.object.path);
            PackKey(p, "o");
            // Here "o" is a yes or no for a room object, whereas in incoming objects it is the
            // owner's number.
            p.pack(r.object.owner == kRoomOwner);
            PackKey(p, "x");
            PackVec(p, r.object.position);
            PackKey(p, "r");
            PackQuat(p, r.object.rotation);
            return Frame("spawn", buf);
        case NetRequest::Kind::Destroy:
            p.pack_map(1);
            PackKey(p, "i");
            p.pack_int(r.object.id);
            return Frame("destroy", buf);
        case NetRequest::Kind::Pose:
            p.pack_map(4);
            PackKey(p, "i");
            p.pack_int(r.pose.id);
            PackKey(p, "x");
            PackVec(p, r.pose.position);
            PackKey(p, "r");
            PackQuat(p, r.pose.rotation);
            PackKey(p, "v");
            PackVec(p, r.pose.velocity);
            return Frame("pose", buf);
        case NetRequest::Kind::LoadScene:
            p.pack_map(1);
            PackKey(p, "s");
            p.pack(r.scene);
            return Frame("load", buf);
    }
    // Reached only by a kind outside the cases above, and gives an empty string, not a frame.
    return {};
}

std::string EncodeJoinConfirm() { return std::string(1, static_cast<char>(kJoinRoom)); }
std::string EncodeLeave() { return std::string(1, static_cast<char>(kLeaveRoom)); }

Decoded DecodeServerFrame(std::string_view frame) {
    Decoded d;
    if (frame.empty()) Bad("empty frame");
    uint8_t code = static_cast<uint8_t>(frame[0]);
    const char* data = frame.data();
    // The offset starts behind the code byte, and each unpack moves it past the value it read, so
    // comparing it with the size tells whether more follows.
    size_t size = frame.size(), offset = 1;
    try {
        switch (code) {
            case kJoinRoom:
                d.kind = Decoded::Kind::JoinHandshake;
                return d;
            case kLeaveRoom:
                d.kind = Decoded::Kind::Leave;
                return d;
            case kError: {
                msgpack::object_handle codeObj = msgpack::unpack(data, size, offset);
                std::string text;
                if (offset < size) {
                    msgpack::object_handle msg = msgpack::unpack(data, size, offset);
                    if (msg.get().type == msgpack::type::STR) text = msg.get().as<std::string>();
                }
                d.kind = Decoded::Kind::Error;
                // The server's text is preferred; without one, code 42 becomes "error 42". The
                // cast to an integer avoids "42.000000".
                d.error = text.empty()
                              ? "error " + std::to_string(static_cast<long long>(Number(codeObj.get(), "code")))
                              : text;
                return d;
            }
            case kRoomData: {
                msgpack::object_handle type = msgpack::unpack(data, size, offset);
                if (type.get().type != msgpack::type::STR) Bad("message type");
                std::string name = type.get().as<std::string>();
                if (offset >= size) Bad(name + " without payload");
                msgpack::object_handle payload = msgpack::unpack(data, size, offset);
                d.kind = Decoded::Kind::Event;
                // The unpacked values live in their handle, so EventOf copies texts into the event
                // before the handle goes.
                d.event = EventOf(name, payload.get());
                return d;
            }
            default:
                return d;  // state frames and the like: this game's rooms keep no shared state
        }
    } catch (const msgpack::unpack_error& e) {
        // Library errors are rethrown as the same type Bad uses, so the caller needs only one
        // handler.
        Bad(e.what());
    } catch (const msgpack::type_error&) {
        Bad("type");
    }
}

}  // namespace cd::wire
