#pragma once

#include "game/profile_data_list.h"
#include "ui/windows/window.h"

namespace UI::Windows::Shop {

// The shop section of the menu; it shows the player's overall progress, refreshed on every visit.
class ShopWindow : public Window {
public:
    cd::Ref<::Game::ProfileDataList> profile;  // scene-configured

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Shop; }

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("profile", profile);
    }

protected:
    void OnShow() override;
    void OnHide() override {}
};

}  // namespace UI::Windows::Shop
