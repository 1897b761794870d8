#include "ui/windows/garage.h"

#include "platform/core/component_registry.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Garage);

}  // namespace UI::Windows
