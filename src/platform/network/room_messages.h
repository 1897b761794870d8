#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/room_types.h"

namespace cd {

// The room server's wire format. A room message is one binary WebSocket frame: a protocol byte,
// then for room data (13) the message type as a MessagePack string and its payload as one
// MessagePack value (a map with short keys).
namespace wire {

constexpr uint8_t kJoinRoom = 10;
constexpr uint8_t kError = 11;
constexpr uint8_t kLeaveRoom = 12;
constexpr uint8_t kRoomData = 13;

std::string EncodeRequest(const NetRequest& request);
std::string EncodeJoinConfirm();
std::string EncodeLeave();

// A frame from the server: either an event, the join handshake, an error or something to ignore.
struct Decoded {
    enum class Kind { Event, JoinHandshake, Error, Leave, Ignored } kind = Kind::Ignored;
    NetEvent event{NetEvent::Kind::Lobby};
    std::string error;
};
// Throws std::runtime_error for a frame that does not decode.
Decoded DecodeServerFrame(std::string_view frame);

}  // namespace wire
}  // namespace cd
