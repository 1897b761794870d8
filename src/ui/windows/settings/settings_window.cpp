/*
 * Registers SettingsWindow as a component; it runs on ProfileWindow's behaviour.
 */
#include "ui/windows/settings/settings_window.h"

#include "platform/core/component_registry.h"

namespace UI::Windows::Settings {

CD_REGISTER_COMPONENT(SettingsWindow);

}  // namespace UI::Windows::Settings
