#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The choice between career, free ride on the map and online play.
class ModeSelection : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::ModeSelection; }

    // The three ways to play.
    void ShowCareer() { Window::ShowWindow(UI::Windows::WindowType::Career); }
    void ShowMap() { Window::ShowWindow(UI::Windows::WindowType::Map); }
    void ShowMultiplayer() { Window::ShowWindow(UI::Windows::WindowType::Multiplayer); }

protected:
    void OnShow() override {}
    void OnHide() override {}
};

}  // namespace UI::Windows
