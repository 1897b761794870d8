#pragma once

#include <string_view>

#include "game/player_profile.h"
#include "ui/windows/window_type.h"

namespace Game {

// Owns the one profile of the run. The first use of any member reads it from the preferences
// store ("Profile"); a text that cannot be read is logged and a new profile taken, which reaches
// the store with its first save.
class GameData {
public:
    static constexpr std::string_view key = "Profile";

    static PlayerProfile& CurrentProfile();
    // Writes the whole profile under "Profile" and flushes the preferences store, which also
    // carries the other preferences set since the last flush. Inside a frame both happen once at
    // the end of the frame, however many saves the frame makes; the disk write itself runs on
    // the store's writer thread (Preferences::Save).
    static void Save();

    // The menu window to open after a city scene. In memory only.
    static UI::Windows::WindowType NextWindow();
    static void SetNextWindow(UI::Windows::WindowType window);
};

}  // namespace Game
