#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The garage, the first window of the menu. The showroom, the unlocks and the tuning come with the garage's own work.
class Garage : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Garage; }

protected:
    void OnShow() override {}
    void OnHide() override {}
};

}  // namespace UI::Windows
