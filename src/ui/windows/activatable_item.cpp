/*
 * Stores an item's active flag and switches the two picture objects to match it, skipping a
 * picture that is unset.
 */
#include "ui/windows/activatable_item.h"

#include "platform/core/game_object.h"

namespace UI::Windows {

void ActivatableItem::SetIsActive(bool value) {
    isActive = value;
    UpdateImages();
}

void ActivatableItem::UpdateImages() {
    if (normal) normal->gameObject()->SetActive(!isActive);
    if (active) active->gameObject()->SetActive(isActive);
}

}  // namespace UI::Windows
