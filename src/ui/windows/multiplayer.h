#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The online lobby window. Each visit starts disconnected and out of the lobby; leaving the window
// (by the navigation bar or any other window change) leaves the lobby. The lobby itself is the
// lobby manager of online play, reached through its instance.
class Multiplayer : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Multiplayer; }

protected:
    void OnShow() override;
    void OnHide() override;
};

}  // namespace UI::Windows
