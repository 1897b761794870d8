#include "ui/windows/mode_selection.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(ModeSelection);
// Bound to the window's three buttons in the menu scene.
CD_REGISTER_ACTION(ModeSelection, ShowCareer);
CD_REGISTER_ACTION(ModeSelection, ShowMap);
CD_REGISTER_ACTION(ModeSelection, ShowMultiplayer);

}  // namespace UI::Windows
