/*
 * Ties a thumbnail to one car id: a tap hands that id to the garage, whose ShowCar then calls
 * UpdateGraphics to mark the matching thumbnail.
 */
#include "ui/windows/garage_selectable.h"

#include <fmt/format.h>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "ui/windows/garage.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(GarageSelectable);

void GarageSelectable::Awake() {
    if (!button) return;
    button->onClick.Subscribe(this, [this] {
        // The id is read at the tap, so a copy that SetCar assigns to another car opens that car.
        if (auto* garage = cd::SceneManager::FindObjectOfType<Garage>()) garage->ShowCar(item.id);
    });
}

void GarageSelectable::UpdateGraphics(int currentId) { item.SetIsActive(currentId == item.id); }

void GarageSelectable::SetCar(int carId) {
    item.SetId(carId);
    gameObject()->SetName(fmt::format("Car{}", carId));
    if (button && button->image()) button->image()->SetSprite(fmt::format("thumb_car_{}", carId));
}

}  // namespace UI::Windows
