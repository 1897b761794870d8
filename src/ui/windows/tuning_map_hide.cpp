/*
 * On each update, lets the button be clicked only while the tuning window is inactive or
 * unassigned.
 */
#include "ui/windows/tuning_map_hide.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(TuningMapHide);

void TuningMapHide::Update() {
    if (!button) return;
    bool open = tuningWindow && tuningWindow->activeInHierarchy();
    button->SetInteractable(!open);
}

}  // namespace UI::Windows
