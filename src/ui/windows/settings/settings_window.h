#pragma once

#include "ui/windows/profile_window.h"

namespace UI::Windows::Settings {

// The settings section of the menu: the player's overall progress and the five setting rows.
class SettingsWindow : public ProfileWindow {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Settings; }
};

}  // namespace UI::Windows::Settings
