#include "ui/windows/multiplayer.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Multiplayer);

}  // namespace UI::Windows
