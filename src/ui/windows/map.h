#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The city map. Its markers, details and unlocks come with the map's own work; until then the window opens and closes
// like any other.
class Map : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Map; }

protected:
    void OnShow() override {}
    void OnHide() override {}
};

}  // namespace UI::Windows
