#pragma once

#include <string>

#include "platform/core/event.h"

namespace Game {

// What online play tells the driving interface and the rest of the game: the player count of the
// room and the bonus money this device took.
class OnlineSession {
public:
    // The room's player count and size: after the local car spawned and whenever a player came or went.
    static inline cd::StaticEvent<int, int> PlayersCountChanged;
    // The bonus money paid this device's player, with the amount, after the profile was saved.
    static inline cd::StaticEvent<int> BonusPaid;

    // The nickname: the stored "PlayerName", else the localised "NewPlayer", a space and a random
    // number from 0 to 99998.
    static std::string DefaultName();
    static constexpr const char* kPlayerNameKey = "PlayerName";
    // A new room's name: the localised "NewRoom", a space and a random number from 0 to 998.
    static std::string NewRoomName();
    // Tells the networking service which folder its networked templates come from.
    static void UseNetworkedTemplates();
};

}  // namespace Game
