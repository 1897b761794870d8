/*
 * Removes its own object outside development builds; in them it enables the button's picture and
 * label and gives the tap an empty handler.
 */
#include "ui/windows/debug_button.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace UI {

CD_REGISTER_COMPONENT(DebugButton);

void DebugButton::Awake() {
    if (!cd::Device::IsDevelopmentBuild()) {
        cd::Destroy(gameObject());
        // Ends here so that an object on its way out is not set up.
        return;
    }
    if (auto* image = GetComponent<cd::Image>()) image->SetEnabled(true);
    if (auto* text = GetComponentInChildren<cd::Text>(true)) text->SetEnabled(true);
    if (auto* button = GetComponent<cd::Button>()) button->onClick.Subscribe(this, [] {});
}

}  // namespace UI
