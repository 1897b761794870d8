#pragma once

#include <optional>
#include <string_view>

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

// The member's name, "Garage": also the localisation key of the window's title.
std::string_view ToString(WindowType type);
std::optional<WindowType> ParseWindowType(std::string_view name);

}  // namespace UI::Windows
