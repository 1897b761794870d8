#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The online lobby. Its connection to the networking service comes with online play.
class Multiplayer : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Multiplayer; }

protected:
    void OnShow() override {}
    void OnHide() override {}
};

}  // namespace UI::Windows
