/*
 * Refreshes the city markers whenever the window is shown and passes a chosen city id to the
 * details panel, if one is set.
 */
#include "ui/windows/map.h"

#include "platform/core/component_registry.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/map_city_object.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Map);

void Map::ChooseItem(int id) {
    if (mapCityDetails) mapCityDetails->Show(id);
}

void Map::OnShow() { MapCityObject::UpdateAll(); }

}  // namespace UI::Windows
