#include "ui/windows/mode_selection.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(ModeSelection);

}  // namespace UI::Windows
