#pragma once

#include <string>

#include "platform/core/event.h"

namespace Game {

// What online play shares: the player's name, new rooms' names, and the news of bonus money paid.
class OnlineSession {
public:
    // Set when the online city gave up on a lost server and left for the menu; the lobby says so
    // the next time it shows its out-of-lobby state, and clears it.
    static inline bool serverLost = false;

    // The bonus money paid this device's player, with the amount, after the profile was saved and
    // the in-game window refreshed.
    static inline cd::StaticEvent<int> BonusPaid;

    // The nickname: the stored "PlayerName", else the localised "NewPlayer", a space and a random
    // number from 0 to 99998.
    static std::string DefaultName();
    static constexpr const char* kPlayerNameKey = "PlayerName";
    // A new room's name: the localised "NewRoom", a space and a random number from 0 to 998.
    static std::string NewRoomName();
    // The scene rooms play in (the lobby's setting) and the bonus money's template (the bonus
    // manager's), which only the room owns. The room server keeps the same (server/rules.js).
    static constexpr const char* kOnlineScene = "City_Online";
    static constexpr const char* kBonusMoneyTemplate = "Online/BonusMoney";
    // Tells the networking service which folder its networked templates come from, which scene
    // a room may play in (`onlineScene`, the lobby's setting; empty: the one named last, else
    // kOnlineScene) and which templates only the room owns.
    static void UseNetworkedTemplates(const std::string& onlineScene = "");
};

}  // namespace Game
