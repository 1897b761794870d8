#pragma once

#include "ui/windows/profile_window.h"

namespace UI::Windows::Shop {

// The shop section of the menu; it shows the player's overall progress, refreshed on every visit.
class ShopWindow : public ProfileWindow {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Shop; }
};

}  // namespace UI::Windows::Shop
