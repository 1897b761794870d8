#pragma once

#include "game/profile_data_list.h"
#include "ui/windows/window.h"

namespace UI::Windows {

// A window that shows the player's overall progress, refreshed each time it opens: the settings
// and shop windows.
class ProfileWindow : public Window {
public:
    cd::Ref<::Game::ProfileDataList> profile;  // scene-configured

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("profile", profile);
    }

protected:
    void OnShow() override {
        if (profile) profile->UpdateInfo();
    }
    void OnHide() override {}
};

}  // namespace UI::Windows
