#include "ui/windows/map.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Map);

}  // namespace UI::Windows
