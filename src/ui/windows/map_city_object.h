#pragma once

#include <memory>

#include "platform/core/component.h"
#include "ui/windows/activatable_item.h"

namespace Configs {
class CityData;
}

namespace UI::Windows {

// A city's marker on the map: active while the city is available (bought, rented or free from
// the start); a tap shows the city's details.
class MapCityObject : public cd::Component {
public:
    // Scene-configured.
    int id = 0;
    ActivatableItem item;

    bool IsBought() const;
    std::shared_ptr<const Configs::CityData> CityData() const;

    void UpdateInfo();
    // Every marker of the loaded scenes.
    static void UpdateAll();

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("item", item);
    }
};

}  // namespace UI::Windows
