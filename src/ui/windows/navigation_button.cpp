/*
 * Forwards a tap on its button to the navigation bar, with the item's id as the window to open.
 */
#include "ui/windows/navigation_button.h"

#include "platform/core/component_registry.h"
#include "platform/core/scene_manager.h"
#include "ui/windows/navigation.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(NavigationButton);

bool NavigationButton::IsInteractable() const { return button && button->interactable(); }

void NavigationButton::SetIsInteractable(bool value) {
    if (button) button->SetInteractable(value);
}

void NavigationButton::Awake() {
    // The button comes from the same object and not from the scene's settings; until this runs,
    // IsInteractable gives false and SetIsInteractable has no effect.
    button = GetComponent<cd::Button>();
    if (!button) return;
    button->onClick.Subscribe(this, [this] {
        if (auto* navigation = cd::SceneManager::FindObjectOfType<Navigation>())
            navigation->OnNavigationButtonClick(item.id);
    });
}

}  // namespace UI::Windows
