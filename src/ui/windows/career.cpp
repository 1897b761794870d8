#include "ui/windows/career.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Career);

}  // namespace UI::Windows
