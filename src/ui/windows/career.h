#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

// The career list. Its tracks and their states come with the career window's own work.
class Career : public Window {
public:
    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Career; }

protected:
    void OnShow() override {}
    void OnHide() override {}
};

}  // namespace UI::Windows
