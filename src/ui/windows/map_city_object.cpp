/*
 * Keeps each marker's look in step with its city's availability in the profile and turns a tap
 * into a choice on the map. Map and MapCityDetails call UpdateAll, so markers need no subscription
 * to profile changes.
 */
#include "ui/windows/map_city_object.h"

#include "configs/city_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"
#include "ui/windows/map.h"
#include "ui/windows/map_city_details.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(MapCityObject);

bool MapCityObject::IsBought() const { return ::Game::GameData::CurrentProfile().CityStorage()[id].IsAvailable(); }

std::shared_ptr<const Configs::CityData> MapCityObject::CityData() const {
    return Utils::Configs::ConfigLoader::Load<Configs::CityData>(id);
}

void MapCityObject::UpdateInfo() { item.SetIsActive(IsBought()); }

void MapCityObject::UpdateAll() {
    for (MapCityObject* marker : cd::SceneManager::FindObjectsOfType<MapCityObject>()) marker->UpdateInfo();
}

void MapCityObject::Awake() {
    auto* button = GetComponent<cd::Button>();
    // A marker without a button still shows its state but takes no taps.
    if (!button) return;
    button->onClick.Subscribe(this, [this] {
        // The map is looked up at the tap, so the marker does not depend on it existing during
        // Awake.
        if (Map* map = cd::SceneManager::FindObjectOfType<Map>()) map->ChooseItem(id);
        UpdateInfo();
    });
}

}  // namespace UI::Windows
