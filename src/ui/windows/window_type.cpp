/*
 * Translates window types to names and back through one table indexed by the enum's value.
 */
#include "ui/windows/window_type.h"

#include <array>
#include <stdexcept>
#include <string>

namespace UI::Windows {
namespace {

// The order must match the enum: Garage is 1, so its name sits at index 1.
constexpr std::array<std::string_view, 8> kNames = {"Map",  "Garage", "Settings",      "Shop",
                                                    "Game", "Career", "ModeSelection", "Multiplayer"};

}  // namespace

std::string_view ToString(WindowType type) {
    // A negative value becomes a huge unsigned one, so one check covers both ends.
    auto i = static_cast<size_t>(type);
    if (i >= kNames.size()) throw std::out_of_range("no window type " + std::to_string(static_cast<int>(type)));
    return kNames[i];
}

std::optional<WindowType> ParseWindowType(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<WindowType>(i);
    return std::nullopt;
}

}  // namespace UI::Windows
