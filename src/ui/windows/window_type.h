#pragma once

namespace UI::Windows {

// The menu windows, as windows name each other.
enum class WindowType {
    Map = 0,
    Garage = 1,
    Settings = 2,
    Shop = 3,
    Game = 4,
    Career = 5,
    ModeSelection = 6,
    Multiplayer = 7,
};

}  // namespace UI::Windows
