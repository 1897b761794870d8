#include "ui/windows/settings/settings_window.h"

#include "platform/core/component_registry.h"

namespace UI::Windows::Settings {

CD_REGISTER_COMPONENT(SettingsWindow);

void SettingsWindow::OnShow() {
    if (profile) profile->UpdateInfo();
}

}  // namespace UI::Windows::Settings
