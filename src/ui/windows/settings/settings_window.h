#pragma once

#include "game/profile_data_list.h"
#include "ui/windows/window.h"

namespace UI::Windows::Settings {

// The settings section of the menu: the player's overall progress and the five setting rows.
class SettingsWindow : public Window {
public:
    cd::Ref<::Game::ProfileDataList> profile;  // scene-configured

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Settings; }

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("profile", profile);
    }

protected:
    void OnShow() override;
    void OnHide() override {}
};

}  // namespace UI::Windows::Settings
