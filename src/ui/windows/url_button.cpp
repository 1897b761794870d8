#include "ui/windows/url_button.h"

#include "platform/core/component_registry.h"
#include "platform/device/device.h"

namespace UI {

CD_REGISTER_COMPONENT(UrlButton);

void UrlButton::Awake() {
    // The device refuses anything but http and https, so a scene cannot run a command through it.
    if (button) button->onClick.Subscribe(this, [this] { cd::Device::OpenUrl(url); });
}

}  // namespace UI
